#include "v_scroll_bar.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "value_shapes.h"

VScrollBar::VScrollBar(Widget* parent) : SliderBase(parent) {}

VScrollBar::~VScrollBar() {}

double VScrollBar::ThumbHalfLength() const {
  const float ratio = mRange.first / mRange.second;
  // A max of 0 gives no ratio; a thumb is never longer than the bar nor shorter than nothing.
  if (!std::isfinite(ratio)) return 0.0;
  return std::clamp(static_cast<double>(ratio), 0.0, 1.0) * size.y * 0.5;
}

bool VScrollBar::ValueAt(int y, float* v) const {
  if (!(mRange.second != 0.0f)) return false;
  const double half = ThumbHalfLength();
  const double track = size.y - 2.0 * half;
  if (!(track > 0.0)) return false;  // the thumb fills the bar: nothing to scroll
  const float t = static_cast<float>((y - position.y - half) / track);
  float value = 0.0f;
  if (!ValueAtFraction(t, &value)) return false;
  *v = std::trunc(value);
  return true;
}

bool VScrollBar::mouseButtonEvent(const glm::ivec2&, int, bool, int) { return false; }

bool VScrollBar::mouseDragEvent(const glm::ivec2& p, const glm::ivec2&, int, int) {
  float v = 0.0f;
  const bool ok = ValueAt(p.y, &v);
  return Report(ok, v, false);
}

void VScrollBar::Draw(double scale) {
  const double half = ThumbHalfLength();
  const float t = DrawFraction();
  glColor4f(62.0f / 255.0f, 62.0f / 255.0f, 66.0f / 255.0f, 1.0f);
  DrawRectStart(static_cast<float>(position.x), static_cast<float>(-position.y), size.x, size.y);
  glColor4f(104.0f / 255.0f, 104.0f / 255.0f, 104.0f / 255.0f, 1.0f);
  const float g = static_cast<float>(half);
  const glm::vec2 centre(
      static_cast<float>(position.x) + static_cast<float>(size.x) * 0.5f,
      -(static_cast<float>(position.y) + g + t * (static_cast<float>(size.y) - 2.0f * g)));
  DrawRect(centre, size.x / 2, static_cast<int>(half));
  Widget::Draw(scale);
}

void VScrollBar::DrawRect(glm::vec2 centre, int halfWidth, int halfHeight) {
  value_shapes::RectAround(GL_POLYGON, centre, static_cast<float>(halfWidth),
                           static_cast<float>(halfHeight));
}

void VScrollBar::DrawRectStart(float x, float y, int w, int h) {
  value_shapes::RectFrom(GL_POLYGON, x, y, static_cast<float>(w), static_cast<float>(h));
}

void VScrollBar::DrawBar(float x, float y, unsigned char* pixels, bool useOwn) {
  value_shapes::VerticalBar(*this, x, y, pixels, useOwn, barRawSize);
}
