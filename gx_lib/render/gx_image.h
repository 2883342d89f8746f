// Images loaded for a screen: decoded pixels in the shared layout (bottom row first, BGR or BGRA
// with straight alpha, rows padded to 4 bytes) and the GL texture they reach at the first draw.
//
// An image is made by gxImage_Load_Image inside one of its screen's callbacks and drawn only
// there, on the render thread with the context current. The screen's device owns it
// (gxGLDevice::image_list); every gxImage* handed out is a non-owning handle.
#pragma once

#include <cstdint>
#include <vector>

#include "gx_export.h"
#include "widget.h"

class GX_API GlImage : public Widget {
 public:
  GlImage();
  ~GlImage() override;

  // A quad w wide and h high whose top-left corner is (x, y), GL units with y upwards.
  void DrawImage(int x, int y, int w, int h);
  // The same quad centred on (x, y); the half sizes are w / 2 and h / 2 in integer division.
  void DrawImageCenter(int x, int y, int w, int h);

  unsigned int texture;  // GL texture name, 0 until one is generated
  bool uploaded;         // the pixels have reached the texture
  int width;
  int height;
  int bpp;  // 24 or 32; 0 for an empty image
  std::vector<uint8_t> pixels;

 private:
  // Whole rows for the stated size and depth: what the upload reads.
  bool HasPixels() const;
  void DrawQuad(int left, int bottom, int right, int top);
};

class GX_API gxImage : public GlImage {
 public:
  gxImage();
  ~gxImage() override;
};
