#include "gx_image.h"

#include <GL/glew.h>

#include "image_decoder.h"
#include "textured_quad.h"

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
  DrawTexturedQuad(static_cast<float>(left), static_cast<float>(bottom), static_cast<float>(right),
                   static_cast<float>(top));
}
