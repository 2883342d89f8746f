#include "gx_image.h"

#include <GL/glew.h>

#include "image_decoder.h"

GlImage::GlImage() : texture(0), uploaded(false), width(0), height(0), bpp(0) {}

GlImage::~GlImage() {}

gxImage::gxImage() {}

// The texture name is not deleted here: it belongs to the screen's context, which may be gone.
gxImage::~gxImage() {}

void GlImage::DrawImage(int x, int y, int w, int h) { DrawQuad(x, y - h, x + w, y); }

void GlImage::DrawImageCenter(int x, int y, int w, int h) {
  const int hw = w / 2;
  const int hh = h / 2;
  DrawQuad(x - hw, y - hh, x + hw, y + hh);
}

bool GlImage::HasPixels() const {
  if (width <= 0 || height <= 0 || (bpp != 24 && bpp != 32)) return false;
  return pixels.size() >= DibRowBytes(width, bpp) * static_cast<size_t>(height);
}

void GlImage::DrawQuad(int left, int bottom, int right, int top) {
  // An empty image (a failed decode) shows nothing: drawn anyway it would be a block of
  // whatever the bound texture holds.
  if (!HasPixels()) return;
  if (texture == 0) {
    // Loaded where no context was current: each image still gets a texture of its own.
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0) return;
    texture = name;
  }
  glBindTexture(GL_TEXTURE_2D, texture);
  if (!uploaded) {
    uploaded = true;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const bool bgr = bpp == 24;
    glTexImage2D(GL_TEXTURE_2D, 0, bgr ? 3 : 4, width, height, 0, bgr ? GL_BGR : GL_BGRA,
                 GL_UNSIGNED_BYTE, pixels.data());
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);

  // t = 0 is the first stored row, the picture's bottom row.
  glEnable(GL_TEXTURE_2D);
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 0.0f);
  glVertex2i(left, bottom);
  glTexCoord2f(1.0f, 0.0f);
  glVertex2i(right, bottom);
  glTexCoord2f(1.0f, 1.0f);
  glVertex2i(right, top);
  glTexCoord2f(0.0f, 1.0f);
  glVertex2i(left, top);
  glEnd();
  glDisable(GL_TEXTURE_2D);
}
