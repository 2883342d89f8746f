// Lays out the children of a widget; the toolkit itself has no concrete layout.
#pragma once

#include <glm/vec2.hpp>

#include "gx_export.h"
#include "object.h"

class Widget;

class GX_API Layout : public Object {
 public:
  ~Layout() override {}
  virtual void performLayout(Widget* widget) = 0;
  virtual glm::ivec2 preferredSize(Widget* widget) = 0;
};
