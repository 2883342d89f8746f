// What a host includes to drive the toolkit through its classes: the screen class SOpenGl with
// SOpenGl_Interface, the widget, font and image wrappers, and the mouse and animation state.
#pragma once

#include "SControl.h"
#include "SOpenGl.h"
#include "SWrappers.h"
#include "gl_mouse.h"
