/*
 * Draws a background image and, over it, a blue quad as wide as the value. The value passes
 * through FillPercent, so the fill moves in whole percent steps, and DrawRect turns the percentage
 * into pixels. Children are drawn last, on top. The raw-image methods hand their work to
 * value_shapes, each with its own stored image size.
 */
#include "progressbar.h"

#include <GL/glew.h>

#include "value_shapes.h"

Progressbar::Progressbar(Widget* parent)
    : Widget(parent), knobRawSize(0, 0), barRawSize(0, 0), backRawSize(0, 0), mValue(0.0f) {}

Progressbar::~Progressbar() {}

int Progressbar::FillPercent() const {
  if (!(mValue > 0.0f)) return 0;  // also NaN
  if (mValue >= 1.0f) return 100;
  // Truncates, so 0.999 gives 99 and only a value of 1 or more gives 100.
  return static_cast<int>(mValue * 100.0f);
}

void Progressbar::Draw(double scale) {
  drawRawImageFit(static_cast<float>(position.x), static_cast<float>(-position.y), rawImages[0]);
  DrawRect(position, FillPercent(), 2);
  Widget::Draw(scale);
}

// At width 200, 50 percent and inset 2, fill is 100 and the quad runs from q.x + 2 to q.x + 98.
void Progressbar::DrawRect(glm::ivec2 q, int percent, int inset) {
  glColor4f(41.0f / 255.0f, 121.0f / 255.0f, 188.0f / 255.0f, 1.0f);
  const int fill = static_cast<int>(size.x * (percent / 100.0));
  // A fill narrower than both insets would turn the quad inside out, left of the bar.
  if (fill - inset <= inset) return;
  const float left = static_cast<float>(q.x + inset);
  const float right = static_cast<float>(q.x - inset + fill);
  const float top = static_cast<float>(-(q.y + inset));
  // The bottom edge is inset above the widget's lower edge, in drawing coordinates where y grows
  // upwards.
  const float bottom = static_cast<float>(inset - size.y - q.y);
  static const float kTex[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const float corners[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  glBegin(GL_QUADS);
  for (int i = 0; i < 4; ++i) {
    glTexCoord2f(kTex[i][0], kTex[i][1]);
    glVertex2d(corners[i][0], corners[i][1]);
  }
  glEnd();
}

void Progressbar::DrawBarBack(float x, float y, unsigned char* pixels, bool useOwn) {
  value_shapes::BarBack(*this, x, y, pixels, useOwn, backRawSize);
}

void Progressbar::DrawBar(float x, float y, unsigned char* pixels, bool useOwn) {
  value_shapes::HorizontalBar(*this, x, y, pixels, useOwn, barRawSize);
}

void Progressbar::DrawImage2(float x, float y, float r, unsigned char* pixels, bool useOwn) {
  value_shapes::Image2(*this, x, y, r, pixels, useOwn, knobRawSize);
}
