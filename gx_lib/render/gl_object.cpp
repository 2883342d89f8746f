/*
 * Draws an image's pixels as a textured quad through fixed-function OpenGL. The public draw
 * methods differ in where they anchor the quad; they bind a texture, pass the pixels to Upload
 * where needed, and hand four corners to Quad. The bind has to come first, since both the upload
 * and the filter settings act on the texture bound at that moment.
 */
#include "gl_object.h"

#include <GL/glew.h>

GlObject::GlObject()
    : disabled(false),
      callAlways(false),
      uploaded(false),
      imageWidth(0),
      imageHeight(0),
      drawWidth(0.0f),
      drawHeight(0.0f),
      top(0),
      left(0),
      checked(false),
      hover(false),
      x2d(0.0f),
      y2d(0.0f),
      group(0),
      x(0),
      y(0) {}

GlObject::GlObject(float w, float h, int topEdge, int leftEdge, bool isChecked, int groupNumber)
    : GlObject() {
  // The delegated constructor has already given the remaining members their defaults; only the six
  // arguments are set here.
  drawWidth = w;
  drawHeight = h;
  top = topEdge;
  left = leftEdge;
  checked = isChecked;
  group = groupNumber;
}

GlObject::~GlObject() {}

void GlObject::setCallback(const std::function<void()>& cb) { callback = cb; }

void GlObject::Upload(bool bgr) {
  // An image smaller than its stated size would make GL read past the buffer.
  const size_t rowBytes = ((static_cast<size_t>(imageWidth) * (bgr ? 3 : 4)) + 3) & ~size_t(3);
  // Rows are padded to 4 bytes to match the unpack alignment set below: a BGR row 5 pixels wide
  // takes 16 bytes, not 15. On refusal the bound texture keeps its earlier contents.
  if (imageWidth <= 0 || imageHeight <= 0 || pixels.size() < rowBytes * imageHeight) return;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  if (bgr)
    glTexImage2D(GL_TEXTURE_2D, 0, 3, imageWidth, imageHeight, 0, GL_BGR_EXT, GL_UNSIGNED_BYTE,
                 pixels.data());
  else
    glTexImage2D(GL_TEXTURE_2D, 0, 4, imageWidth, imageHeight, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                 pixels.data());
}

void GlObject::Quad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                    bool nearest) {
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
  // These later settings override the ones above. A filter without mipmaps is required because
  // only level 0 is uploaded, and GL's default minifying filter would leave the texture
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  // Replace mode makes the texture's own colours show, whatever the current GL colour is.
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glEnable(GL_TEXTURE_2D);
  glBegin(GL_QUADS);
  // The first corner gets the first pixel of the buffer, so the order in which callers pass
  // corners decides the image's orientation.
  glTexCoord2f(0.0f, 0.0f);
  glVertex2f(x0, y0);
  glTexCoord2f(1.0f, 0.0f);
  glVertex2f(x1, y1);
  glTexCoord2f(1.0f, 1.0f);
  glVertex2f(x2, y2);
  glTexCoord2f(0.0f, 1.0f);
  glVertex2f(x3, y3);
  glEnd();
  // Texturing is switched off again so that plain shapes drawn afterwards are not textured.
  glDisable(GL_TEXTURE_2D);
}

void GlObject::DrawTextureImageTop(float px, float py, bool bgr) {
  glBindTexture(GL_TEXTURE_2D, 0);
  Upload(bgr);
  const float hw = drawWidth / 2;
  // Corners start on the right, so the first pixel column lands at px + hw. With a 100 x 40 draw
  // size at (0, 0) the quad covers x -50..50 and y -40..0.
  Quad(px + hw, py - drawHeight, px - hw, py - drawHeight, px - hw, py, px + hw, py, false);
}

void GlObject::DrawCentered(float cx, float cy, bool bgr, int texture, bool nearest) {
  glBindTexture(GL_TEXTURE_2D, texture < 0 ? 0 : static_cast<GLuint>(texture));
  if (texture == -1) {
    Upload(bgr);
  } else if (texture >= 0 && !uploaded) {
    Upload(bgr);
    uploaded = true;
  }
  const float hw = drawWidth / 2;
  const float hh = drawHeight / 2;
  Quad(cx - hw, cy - hh, cx + hw, cy - hh, cx + hw, cy + hh, cx - hw, cy + hh, nearest);
}

void GlObject::DrawTextureImageCenter(float px, float py, bool bgr, int texture) {
  DrawCentered(px, py, bgr, texture, true);
}

void GlObject::DrawTextureImageCenterInterPlation(float px, float py, bool bgr, int texture) {
  DrawCentered(px, py, bgr, texture, false);
}

void GlObject::DrawTextureImageCenterIP(float px, float py, bool bgr, int texture) {
  DrawCentered(px, py, bgr, texture, false);
}

void GlObject::DrawTextureImage2DNoScale(float px, float py, bool bgr) {
  glBindTexture(GL_TEXTURE_2D, 0);
  Upload(bgr);
  Quad(px, py - drawHeight, px + drawWidth, py - drawHeight, px + drawWidth, py, px, py, false);
}

void GlObject::DrawTextureImage2DNew(int py) {
  glBindTexture(GL_TEXTURE_2D, 0);
  Upload(false);
  // Measures y2d back from py: py = 600 and y2d = 100 centre the quad on y = 500, while x2d is its
  // left edge.
  const float yc = static_cast<float>(py) - y2d;
  const float hh = drawHeight / 2;
  Quad(x2d, yc - hh, x2d + drawWidth, yc - hh, x2d + drawWidth, yc + hh, x2d, yc + hh, false);
}
