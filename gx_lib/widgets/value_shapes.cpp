#include "value_shapes.h"

#include <GL/glew.h>

#include "textured_quad.h"
#include "widget.h"

namespace value_shapes {

void Quad(unsigned mode, const glm::vec2 (&corners)[4]) {
  glBegin(mode);
  for (const glm::vec2& c : corners) glVertex2d(c.x, c.y);
  glEnd();
}

void RectFrom(unsigned mode, float x, float y, float w, float h) {
  Quad(mode, {{x, y}, {x + w, y}, {x + w, y - h}, {x, y - h}});
}

void RectAround(unsigned mode, glm::vec2 c, float hw, float hh) {
  Quad(mode,
       {{c.x - hw, c.y + hh}, {c.x + hw, c.y + hh}, {c.x + hw, c.y - hh}, {c.x - hw, c.y - hh}});
}

void RawQuad(const Widget& widget, int ownIndex, const unsigned char* pixels, bool useOwn,
             glm::ivec2 texSize, const glm::vec2 (&corners)[4]) {
  const unsigned char* data = useOwn ? widget.rawImages[ownIndex] : pixels;
  // Nothing in the toolkit supplies raw images: without pixels there is nothing to show.
  if (!data || texSize.x <= 0 || texSize.y <= 0) return;
  glBindTexture(GL_TEXTURE_2D, 0);
  if (useOwn) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, texSize.x, texSize.y, 0, GL_BGR_EXT, GL_UNSIGNED_BYTE, data);
  } else {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, texSize.x, texSize.y, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, data);
  }
  // The corners are those of an axis-aligned rectangle, texture (0, 0) at the first of them.
  DrawTexturedQuad(corners[0].x, corners[0].y, corners[2].x, corners[2].y);
}

void BarBack(const Widget& widget, float x, float y, const unsigned char* pixels, bool useOwn,
             glm::ivec2 texSize) {
  const float w = static_cast<float>(widget.size.x);
  const float h = static_cast<float>(widget.size.y);
  RawQuad(widget, 0, pixels, useOwn, texSize,
          {{x + 7, y - h + 7}, {x + w - 7, y - h + 7}, {x + w - 7, y - 7}, {x + 7, y - 7}});
}

void Image2(const Widget& widget, float x, float y, float r, const unsigned char* pixels,
            bool useOwn, glm::ivec2 texSize) {
  RawQuad(widget, 2, pixels, useOwn, texSize,
          {{x - r, y + r}, {x + r, y + r}, {x + r, y - r}, {x - r, y - r}});
}

void HorizontalBar(const Widget& widget, float x, float y, const unsigned char* pixels, bool useOwn,
                   glm::ivec2 texSize) {
  const float left = static_cast<float>(widget.position.x) + 6;
  RawQuad(widget, 0, pixels, useOwn, texSize,
          {{left, y - 3}, {x, y - 3}, {x, y + 3}, {left, y + 3}});
}

void VerticalBar(const Widget& widget, float x, float y, const unsigned char* pixels, bool useOwn,
                 glm::ivec2 texSize) {
  const float top = -static_cast<float>(widget.position.y) - 10;
  RawQuad(widget, 0, pixels, useOwn, texSize, {{x + 6, y}, {x - 6, y}, {x - 6, top}, {x + 6, top}});
}

}  // namespace value_shapes
