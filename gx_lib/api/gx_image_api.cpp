#include "gx_image_api.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "gl_device.h"
#include "gx_image.h"
#include "image_file.h"
#include "win32.h"

gxImage* gxImage_Load_Image(gxGL* screen, std::string path) {
  if (!screen) return nullptr;
  std::shared_ptr<gxGLDevice> device;
  {
    // As the creators: a screen that gxGL_Delete is closing takes no more images, since its
    // device would free them as this call returns.
    std::lock_guard<std::recursive_mutex> lock(RegistryMutex());
    device = OpenDeviceOfScreen(screen);
  }
  if (!device) return nullptr;

  // A failed decode still makes an image: the empty one, which draws nothing.
  DecodedImage decoded;
  DecodeAnsiPath(path.c_str(), &decoded);
  auto image = std::make_shared<gxImage>();
  image->width = decoded.width;
  image->height = decoded.height;
  image->bpp = decoded.bitsPerPixel;
  image->pixels.swap(decoded.rows);
  {
    // Decoding ran without the lock: the screen may have begun closing meanwhile.
    std::lock_guard<std::recursive_mutex> lock(RegistryMutex());
    if (device->closing) return nullptr;
    device->image_list.push_back(image);
  }
  // Without a current context the name comes at the first draw instead.
  if (wglGetCurrentContext() != nullptr) {
    GLuint name = 0;
    glGenTextures(1, &name);
    image->texture = name;
  }
  return image.get();
}

void gxImage_SetOpacity(gxImage* image, double percent) {
  if (!image || image->width <= 0 || std::isnan(percent)) return;
  // Only 32-bit rows carry an alpha byte; writing one into 24-bit rows would run past them.
  if (image->bpp != 32) return;
  const size_t stride = DibRowBytes(image->width, 32);
  if (image->pixels.size() < stride * static_cast<size_t>(image->height)) return;
  const double factor = std::clamp(percent, 0.0, 100.0) / 100.0;
  for (int row = 0; row < image->height; ++row) {
    uint8_t* alpha = image->pixels.data() + static_cast<size_t>(row) * stride + 3;
    for (int x = 0; x < image->width; ++x, alpha += 4)
      *alpha = static_cast<uint8_t>(static_cast<int>(*alpha * factor));
  }
}

void gxImage_DrawImage(gxImage* image, int x, int y, int w, int h) {
  if (image) image->DrawImage(x, y, w, h);
}

void gxImage_DrawImageCenter(gxImage* image, int x, int y, int w, int h) {
  if (image) image->DrawImageCenter(x, y, w, h);
}
