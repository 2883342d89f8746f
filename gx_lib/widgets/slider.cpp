/*
 * Turns pointer positions along a horizontal track into values and draws the current value.
 * Presses, releases and drag steps take one path: TrackValue finds the value, then Report stores
 * it and runs the callbacks. Draw goes the other way, from value to fraction to knob position. It
 * uses the images when there is a background with pixels, and line shapes otherwise.
 */
#include "slider.h"

#include <GL/glew.h>

#include <algorithm>

#include "gx_image.h"
#include "value_shapes.h"

namespace {

// Pixel positions of values far outside the range stay within the int range.
int ToPixel(double v) { return static_cast<int>(std::clamp(v, -1.0e9, 1.0e9)); }

// An image without pixels counts as not set, so Draw leaves it out or falls back to the outlines.
bool HasPixels(const gxImage* image) {
  return image && image->width > 0 && image->height > 0 && !image->pixels.empty();
}

}  // namespace

Slider::Slider(Widget* parent) : SliderBase(parent) {}

Slider::~Slider() {}

bool Slider::mouseButtonEvent(const glm::ivec2& p, int, bool down, int) {
  float v = 0.0f;
  const bool ok = TrackValue(p.x, position.x, size.x, size.y, &v);
  // Only a release passes true here and so runs the release callback. A position that gives no
  // value still reaches Report, which keeps the old value and runs the callbacks.
  return Report(ok, v, !down);
}

bool Slider::mouseDragEvent(const glm::ivec2& p, const glm::ivec2&, int, int) {
  float v = 0.0f;
  const bool ok = TrackValue(p.x, position.x, size.x, size.y, &v);
  return Report(ok, v, false);
}

void Slider::Draw(double scale) {
  const int w = size.x;
  const int h = size.y;
  const float t = DrawFraction();
  // The knob's centre: x 10, width 200 and a fraction of 0.25 give 60. The knob image is a square
  // of side h, hence the h / 2 shift to its left edge.
  const float knobX = static_cast<float>(position.x) + t * static_cast<float>(w);
  if (HasPixels(backgroundImage)) {
    backgroundImage->DrawImage(position.x, -position.y, w, h);
    if (HasPixels(fillImage))
      fillImage->DrawImage(position.x, -position.y, ToPixel(static_cast<double>(t) * w), h);
    if (HasPixels(knobImage))
      knobImage->DrawImage(ToPixel(knobX - static_cast<float>(h / 2)), -position.y, h, h);
  } else {
    glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
    DrawRectStart(static_cast<float>(position.x), static_cast<float>(-position.y), w, h);
    glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    // The marker spans the bar's height, inside the outline.
    DrawRect(
        glm::vec2(knobX, 0.5f - (static_cast<float>(h) * 0.5f + static_cast<float>(position.y))),
        std::max(1, h / 2 - 2));
  }
  Widget::Draw(scale);
}

void Slider::DrawRect(glm::vec2 centre, int half) {
  const float f = static_cast<float>(half);
  value_shapes::RectAround(GL_LINE_LOOP, centre, f, f);
}

void Slider::DrawRectStart(float x, float y, int w, int h) {
  value_shapes::RectFrom(GL_LINE_LOOP, x, y, static_cast<float>(w), static_cast<float>(h));
}

void Slider::DrawBar(float x, float y, unsigned char* pixels, bool useOwn) {
  value_shapes::HorizontalBar(*this, x, y, pixels, useOwn, barRawSize);
}
