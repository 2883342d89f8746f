/*
 * Maps a window onto a fixed design area: Set stores the design size and mode, and Factors and
 * WidgetSize read them for a given window. Factors can yield 0 or infinity, which Usable screens
 * out.
 */
#include "auto_scale.h"

#include <cmath>

#include "design_units.h"
#include "gx_log.h"

AutoScale::AutoScale() : width(100.0f), height(100.0f), auto_scale_mode(AutoScale_None) {
  LogConsole(StringFormat("AutoScale()").c_str(), FOREGROUND_BLUE);
}

void AutoScale::Set(float designWidth, float designHeight, AutoScaleMode mode) {
  width = designWidth;
  height = designHeight;
  auto_scale_mode = mode;
  LogConsole(StringFormat("auto_scale_mode  - %d", static_cast<int>(mode)).c_str(), FOREGROUND_RED);
}

glm::dvec2 AutoScale::Factors(float windowWidth, float windowHeight) const {
  // A 400 x 200 design in an 800 x 600 window gives w = 2 and h = 3: stretch returns (2, 3),
  // fit-width (2, 2), fit-height (3, 3).
  const float w = windowWidth / width;
  const float h = windowHeight / height;
  switch (auto_scale_mode) {
    case AutoScale_Stretch:
      return glm::dvec2(w, h);
    case AutoScale_FitWidth:
      return glm::dvec2(w, w);
    case AutoScale_FitHeight:
      return glm::dvec2(h, h);
    default:
      return glm::dvec2(1.0, 1.0);
  }
}

glm::ivec2 AutoScale::WidgetSize(int windowWidth, int windowHeight) const {
  if (auto_scale_mode == AutoScale_None) return glm::ivec2(windowWidth, windowHeight);
  return glm::ivec2(ToWholeUnits(width), ToWholeUnits(height));
}

bool AutoScale::Usable(const glm::dvec2& f) {
  return std::isfinite(f.x) && std::isfinite(f.y) && f.x > 0.0 && f.y > 0.0;
}
