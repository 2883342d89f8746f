#include "v_slider.h"

#include <GL/glew.h>

#include "value_shapes.h"

VSlider::VSlider(Widget* parent) : SliderBase(parent) {}

VSlider::~VSlider() {}

bool VSlider::mouseButtonEvent(const glm::ivec2& p, int, bool down, int) {
  float v = 0.0f;
  const bool ok = TrackValue(p.y, position.y, size.y, size.x, &v);
  return Report(ok, v, !down);
}

bool VSlider::mouseDragEvent(const glm::ivec2& p, const glm::ivec2&, int, int) {
  float v = 0.0f;
  const bool ok = TrackValue(p.y, position.y, size.y, size.x, &v);
  return Report(ok, v, false);
}

void VSlider::Draw(double scale) {
  const float w = static_cast<float>(size.x);
  const float h = static_cast<float>(size.y);
  const float t = DrawFraction();
  const float half = static_cast<float>(static_cast<int>(w * 0.5f));
  const glm::vec2 centre(static_cast<float>(position.x) + w * 0.5f + 0.5f,
                         -(t * (h - 2.0f * half) + static_cast<float>(position.y) + half));
  glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
  DrawRectStart(static_cast<float>(position.x), static_cast<float>(-position.y), size.x, size.y);
  DrawRect(centre, static_cast<int>(half), 5);
  Widget::Draw(scale);
}

void VSlider::DrawRect(glm::vec2 centre, int halfWidth, int halfHeight) {
  glColor3f(1.0f, 1.0f, 0.0f);
  value_shapes::RectAround(GL_POLYGON, centre, static_cast<float>(halfWidth),
                           static_cast<float>(halfHeight));
}

void VSlider::DrawRectStart(float x, float y, int w, int h) {
  value_shapes::RectFrom(GL_LINE_LOOP, x, y, static_cast<float>(w), static_cast<float>(h));
}

void VSlider::DrawBar(float x, float y, unsigned char* pixels, bool useOwn) {
  value_shapes::VerticalBar(*this, x, y, pixels, useOwn, barRawSize);
}
