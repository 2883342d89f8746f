// A screen's design size and scaling mode, and the factors that map design units to the window.
#pragma once

#include <glm/vec2.hpp>

#include "gx_export.h"
#include "gx_types.h"

struct GX_API AutoScale {
  float width;
  float height;
  AutoScaleMode auto_scale_mode;

  AutoScale();  // 100 x 100, AutoScale_None; prints "AutoScale()"
  void Set(float designWidth, float designHeight, AutoScaleMode mode);

  // Drawing and input factors for a window of this size (single-precision quotients).
  glm::dvec2 Factors(float windowWidth, float windowHeight) const;
  // The screen's widget size after a resize to W x H.
  glm::ivec2 WidgetSize(int windowWidth, int windowHeight) const;
  // A minimised window or a zero design size gives factors of 0 or infinity.
  static bool Usable(const glm::dvec2& factors);
};
