// A progress bar: its raw background image stretched over the widget, then a blue fill of
// value (a fraction, 0 to 1) of its width. Drawn on the render thread; the value is set under
// the screen's UI lock.
#pragma once

#include <glm/vec2.hpp>

#include "gx_export.h"
#include "widget.h"

class GX_API Progressbar : public Widget {
 public:
  explicit Progressbar(Widget* parent);
  ~Progressbar() override;

  float value() const { return mValue; }
  // Any number; the fill shows it within 0 and 1 (NaN shows as 0).
  void setValue(float value) { mValue = value; }

  void Draw(double scale) override;
  // A blue quad over percent of the width, inset by inset pixels, with its top-left corner at
  // position (y downwards).
  void DrawRect(glm::ivec2 position, int percent, int inset);
  // The fill as a whole percentage (0 to 100) of the width.
  int FillPercent() const;

  // Raw-image quads as the sliders' (see SliderBase).
  void DrawBarBack(float x, float y, unsigned char* pixels, bool useOwn);
  void DrawBar(float x, float y, unsigned char* pixels, bool useOwn);
  void DrawImage2(float x, float y, float r, unsigned char* pixels, bool useOwn);

  glm::ivec2 knobRawSize;
  glm::ivec2 barRawSize;
  glm::ivec2 backRawSize;

 private:
  float mValue;
};
