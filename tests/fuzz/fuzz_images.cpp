// Image files through the platform image decoder, gxImage_Load_Image and
// GlRender::GlLoadTextureBmp. Each input is written to a file of this process. No GL context is
// current, so the loads decode and register but make no texture; a screen object is registered
// without a window for gxImage_Load_Image to find.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "gl_device.h"
#include "gl_object.h"
#include "gl_render.h"
#include "gx_image.h"
#include "gx_image_api.h"
#include "image_decoder.h"

namespace {

struct Scene {
  std::string path;
  std::u16string widePath;
  std::shared_ptr<gxGLDevice> device;
};

Scene& Setup() {
  static Scene* scene = [] {
    auto* s = new Scene;
    s->path = "/tmp/kv_fuzz_image_" + std::to_string(getpid()) + ".img";
    s->widePath.assign(s->path.begin(), s->path.end());  // ASCII
    s->device = std::make_shared<gxGLDevice>();
    s->device->gl = std::make_shared<gxGL>();
    std::lock_guard<std::recursive_mutex> lock(RegistryMutex());
    vec_gl_device.push_back(s->device);
    return s;
  }();
  return *scene;
}

// Whole rows for the size a loader states: anything less is read past by the upload.
void CheckRows(size_t bytes, int width, int height, int bitsPerPixel) {
  if (width <= 0 || height <= 0) return;
  if (bytes < DibRowBytes(width, bitsPerPixel) * static_cast<size_t>(height)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Scene& scene = Setup();
  {
    FILE* f = std::fopen(scene.path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }

  DecodedImage decoded;
  if (DecodeImageFile(scene.widePath.c_str(), &decoded)) {
    if (decoded.bitsPerPixel != 24 && decoded.bitsPerPixel != 32) std::abort();
    CheckRows(decoded.rows.size(), decoded.width, decoded.height, decoded.bitsPerPixel);
  }

  if (gxImage* image = gxImage_Load_Image(scene.device->gl.get(), scene.path)) {
    CheckRows(image->pixels.size(), image->width, image->height, image->bpp);
    gxImage_SetOpacity(image, 50.0);
  }
  {
    std::lock_guard<std::recursive_mutex> lock(RegistryMutex());
    scene.device->image_list.clear();
  }

  GlObject object;
  GlRender::GlLoadTextureBmp(scene.path.c_str(), &object);
  // The BMP loader keeps the file's rows; a file of fewer than 24 bits a pixel is refused.
  if (!object.pixels.empty())
    CheckRows(object.pixels.size(), object.imageWidth, object.imageHeight, 24);
  return 0;
}
