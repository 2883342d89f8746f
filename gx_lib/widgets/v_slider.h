// A vertical slider: the pointer sets a value in a range, min at the top; drawn as a green
// outline with a yellow thumb. Threads and state as SliderBase says.
#pragma once

#include <glm/vec2.hpp>

#include "slider_base.h"

class GX_API VSlider : public SliderBase {
 public:
  explicit VSlider(Widget* parent);
  ~VSlider() override;

  void Draw(double scale) override;
  bool mouseButtonEvent(const glm::ivec2& p, int button, bool down, int modifiers) override;
  bool mouseDragEvent(const glm::ivec2& p, const glm::ivec2& rel, int button,
                      int modifiers) override;

  // A yellow filled rectangle of the given half sizes around centre.
  void DrawRect(glm::vec2 centre, int halfWidth, int halfHeight);
  // A line loop in the current colour hanging down from its top-left corner (x, y).
  void DrawRectStart(float x, float y, int w, int h);
  // A 12-pixel band from y to 10 pixels below the top edge (raw image, as DrawBarBack).
  void DrawBar(float x, float y, unsigned char* pixels, bool useOwn);
};
