// A horizontal slider: the pointer sets a value in a range; drawn with its background, fill and
// knob images once all three are set, with a green outline and a red knob marker before that.
// Threads and state as SliderBase says.
#pragma once

#include <glm/vec2.hpp>

#include "slider_base.h"

class GX_API Slider : public SliderBase {
 public:
  explicit Slider(Widget* parent);
  ~Slider() override;

  void Draw(double scale) override;
  bool mouseButtonEvent(const glm::ivec2& p, int button, bool down, int modifiers) override;
  bool mouseDragEvent(const glm::ivec2& p, const glm::ivec2& rel, int button,
                      int modifiers) override;

  // Line loops in the current colour: a square of half-size half, and a rectangle hanging down
  // from its top-left corner (x, y).
  void DrawRect(glm::vec2 centre, int half);
  void DrawRectStart(float x, float y, int w, int h);
  // A 6-pixel band from 6 pixels inside the left edge to x (raw image, as DrawBarBack).
  void DrawBar(float x, float y, unsigned char* pixels, bool useOwn);
};
