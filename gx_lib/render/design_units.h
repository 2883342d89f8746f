// Whole numbers from the doubles that host-set scales produce: design units from window pixels,
// pixels from design units, widget sizes from design sizes. A scale the host sets can put any of
// them far beyond an int; each is cut to a billion either way, far outside any window, and NaN
// counts as 0, so no conversion overflows.
#pragma once

#include <algorithm>
#include <cmath>

inline constexpr double kWholeUnitLimit = 1.0e9;

inline int ToWholeUnits(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::trunc(std::clamp(v, -kWholeUnitLimit, kWholeUnitLimit)));
}
