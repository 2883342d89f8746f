// What the horizontal and vertical sliders and the vertical scroll bar share: a value in a range,
// a change and a release callback, the highlighted range and colour (kept for the host), and
// the images and raw-image sizes they may draw.
//
// Threads: presses and drags arrive on the input thread and run the callbacks there; drawing
// runs on the render thread; both under the screen's UI lock, so no field has a lock of its own.
// The value is only ever replaced by a finite number, and a range whose ends are not finite or
// not increasing (max <= min) maps no pointer position: the value then stays as it was.
#pragma once

#include <functional>
#include <utility>

#include "gx_export.h"
#include "gx_types.h"
#include "widget.h"

class gxImage;

class GX_API SliderBase : public Widget {
 public:
  explicit SliderBase(Widget* parent);
  // Releases the release callback, then the change callback.
  ~SliderBase() override;

  float value() const { return mValue; }
  // Stored as given, not clamped to the range; a NaN or infinite value is ignored.
  void setValue(float value);
  std::function<void(float)> callback() const { return mCallback; }
  void setCallback(const std::function<void(float)>& callback) { mCallback = callback; }
  std::function<void(float)> finalCallback() const { return mFinalCallback; }
  void setFinalCallback(const std::function<void(float)>& callback) { mFinalCallback = callback; }
  std::pair<float, float> range() const { return mRange; }
  void setRange(std::pair<float, float> range) { mRange = range; }
  std::pair<float, float> highlightedRange() const { return mHighlightedRange; }
  void setHighlightedRange(std::pair<float, float> range) { mHighlightedRange = range; }
  const Color& highlightColor() const { return mHighlightColor; }
  void setHighlightColor(const Color& color) { mHighlightColor = color; }

  // Raw-image quads: with useOwn the widget's own raw image (3-byte BGR, rows tightly packed),
  // else the given 4-byte BGRA pixels, at the member's raw-image size. Render thread.
  void DrawBarBack(float x, float y, unsigned char* pixels, bool useOwn);
  void DrawImage2(float x, float y, float r, unsigned char* pixels, bool useOwn);

  // Raw-image sizes (width, height) of the knob, the bar and the background.
  glm::ivec2 knobRawSize;
  glm::ivec2 barRawSize;
  glm::ivec2 backRawSize;
  // Set together by the slider image setter; drawn by Slider only.
  gxImage* backgroundImage;
  gxImage* fillImage;
  gxImage* knobImage;

 protected:
  // True when the range maps pointer positions: both ends finite and max above min.
  bool RangeUsable() const;
  // The value at fraction t of the range, clamped to it; false (and v untouched) when the range
  // or t cannot give one.
  bool ValueAtFraction(double t, float* v) const;
  // Where the value lies in the range for drawing: 0 at min, 1 at max, 0 for an unusable range.
  float DrawFraction() const;
  // The value under pointer coordinate p on a track that starts at `start` and is `along` long,
  // inset at both ends by a margin from 0.4 of the widget's size `across` it; false when the
  // track has no length or the range maps nothing.
  bool TrackValue(int p, int start, int along, int across, float* v) const;
  // A press, drag step or release that found value v (ok false: the value stays): disabled,
  // false; else stores it and runs the change callback, and on a release the release callback
  // after it; true.
  bool Report(bool ok, float v, bool release);

  std::pair<float, float> mRange;
  float mValue;
  std::function<void(float)> mCallback;
  std::function<void(float)> mFinalCallback;
  std::pair<float, float> mHighlightedRange;
  Color mHighlightColor;
};
