// Base of the widget wrappers: one non-owning handle to a toolkit widget (null: empty wrapper).
#pragma once

#include "gx_export.h"

class Widget;
using gxUi = Widget;

class GX_API SControl {
 public:
  SControl() : handle(nullptr) {}
  explicit SControl(gxUi* widget) : handle(widget) {}
  gxUi* Get() const { return handle; }

 protected:
  gxUi* handle;
};
