/*
 * Holds the value arithmetic behind the sliders. A pointer coordinate becomes a fraction of the
 * track in TrackValue, then a value clamped to the range in ValueAtFraction, and Report stores it
 * and tells the host. DrawFraction is the way back, from value to track position. Both directions
 * first ask RangeUsable, which keeps a division by zero and non-finite results out.
 */
#include "slider_base.h"

#include <algorithm>
#include <cmath>

#include "value_shapes.h"

namespace {

// Drawing may place a value outside its range off the track, but never so far that pixel
// arithmetic overflows an int.
constexpr float kDrawFractionLimit = 1.0e6f;

}  // namespace

SliderBase::SliderBase(Widget* parent)
    : Widget(parent),
      knobRawSize(0, 0),
      barRawSize(0, 0),
      backRawSize(0, 0),
      backgroundImage(nullptr),
      fillImage(nullptr),
      knobImage(nullptr),
      mRange(0.0f, 1.0f),
      mValue(0.0f),
      mHighlightedRange(0.0f, 0.0f),
      mHighlightColor(255.0f, 80.0f, 80.0f, 70.0f) {}

SliderBase::~SliderBase() {
  mFinalCallback = nullptr;
  mCallback = nullptr;
}

void SliderBase::setValue(float value) {
  if (std::isfinite(value)) mValue = value;
}

void SliderBase::DrawBarBack(float x, float y, unsigned char* pixels, bool useOwn) {
  value_shapes::BarBack(*this, x, y, pixels, useOwn, backRawSize);
}

void SliderBase::DrawImage2(float x, float y, float r, unsigned char* pixels, bool useOwn) {
  value_shapes::Image2(*this, x, y, r, pixels, useOwn, knobRawSize);
}

bool SliderBase::RangeUsable() const {
  const float lo = mRange.first;
  const float hi = mRange.second;
  // Two finite ends can still be too far apart: -3e38 to 3e38 has an infinite difference as a
  // float.
  return std::isfinite(lo) && std::isfinite(hi) && hi > lo && std::isfinite(hi - lo);
}

bool SliderBase::ValueAtFraction(double t, float* v) const {
  if (!RangeUsable() || !std::isfinite(t)) return false;
  const float lo = mRange.first;
  const float hi = mRange.second;
  // With the range 4 to 8, a fraction of 0.25 gives 5; fractions below 0 or above 1 end at 4 or 8
  // through the clamps below.
  float value = static_cast<float>(t) * (hi - lo) + lo;
  if (!std::isfinite(value)) return false;
  value = std::max(value, lo);
  value = std::min(value, hi);
  *v = value;
  return true;
}

// Not limited to 0 to 1, since setValue accepts values outside the range: 12 in the range 4 to 8
// gives 2.
float SliderBase::DrawFraction() const {
  if (!RangeUsable()) return 0.0f;
  const float t = (mValue - mRange.first) / (mRange.second - mRange.first);
  if (!std::isfinite(t)) return 0.0f;
  return std::clamp(t, -kDrawFractionLimit, kDrawFractionLimit);
}

bool SliderBase::TrackValue(int p, int start, int along, int across, float* v) const {
  // Across 20 gives a margin of 8 + 3 = 11, so a track 200 long keeps 178. With start 10, p 20 is
  // fraction 0, p 109 is 0.5 and p 198 is 1.
  const float margin = static_cast<float>(static_cast<int>(across * 0.4f)) + 3.0f;
  const float track = static_cast<float>(along) - 2.0f * margin;
  if (!(track > 0.0f)) return false;
  const float t = (static_cast<float>(p) - (static_cast<float>(start) + margin - 1.0f)) / track;
  return ValueAtFraction(t, v);
}

bool SliderBase::Report(bool ok, float v, bool release) {
  if (!enabled) return false;
  if (ok) mValue = v;
  // Copies: a callback may replace itself or the other one while it runs.
  if (mCallback) {
    const std::function<void(float)> change = mCallback;
    change(mValue);
  }
  // Checked after the change callback has run, so a release callback or value set there is the one
  // used here. The slider must outlive the change callback, because its members are read again.
  if (release && mFinalCallback) {
    const std::function<void(float)> done = mFinalCallback;
    done(mValue);
  }
  return true;
}
