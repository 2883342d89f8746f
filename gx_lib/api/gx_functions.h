// What a host includes to drive the toolkit through its flat functions: screens (gxGL_),
// widgets and fonts (gxUi_, gxFont_) and images (gxImage_).
#pragma once

#include "gx_gl_api.h"
#include "gx_image_api.h"
#include "gx_ui_api.h"
