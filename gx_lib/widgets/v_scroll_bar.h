// A vertical scroll bar: a whole-number value in a range, set by dragging; its thumb is
// min / max of the bar's height long (the visible part of the whole). A press alone changes
// nothing and is not taken, so the bar never runs its release callback. Threads and state as
// SliderBase says; a range whose max is 0, or whose thumb would fill the bar, maps no pointer
// position.
#pragma once

#include <glm/vec2.hpp>

#include "slider_base.h"

class GX_API VScrollBar : public SliderBase {
 public:
  explicit VScrollBar(Widget* parent);
  ~VScrollBar() override;

  void Draw(double scale) override;
  // Declines every press and release, without offering it to children.
  bool mouseButtonEvent(const glm::ivec2& p, int button, bool down, int modifiers) override;
  bool mouseDragEvent(const glm::ivec2& p, const glm::ivec2& rel, int button,
                      int modifiers) override;

  // Filled rectangles in the current colour: around centre with the given half sizes, and
  // hanging down from the top-left corner (x, y).
  void DrawRect(glm::vec2 centre, int halfWidth, int halfHeight);
  void DrawRectStart(float x, float y, int w, int h);
  // A 12-pixel band from y to 10 pixels below the top edge (raw image, as DrawBarBack).
  void DrawBar(float x, float y, unsigned char* pixels, bool useOwn);

  // Half the thumb's length in pixels: min / max of half the height, within 0 and h / 2.
  double ThumbHalfLength() const;

 private:
  bool ValueAt(int y, float* v) const;
};
