// The screens that the registry makes and owns.
#pragma once

#include "gl_render.h"
#include "gx_export.h"

class GX_API gxGL : public GlRender {
 public:
  gxGL() {}
  ~gxGL() override;
};
