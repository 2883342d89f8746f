// The image decoder over stb_image. The library's own functions are compiled static into this
// file only, so no other copy in the process can clash with them.
#include "image_decoder.h"

#include <cstdio>
#include <cstring>
#include <memory>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// Wider than any texture a GL screen takes; bounds what a lying header can make us allocate.
#define STBI_MAX_DIMENSIONS (1 << 14)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

// 64 Mpixels (256 MiB as BGRA): far above any picture a screen shows.
constexpr long long kMaxPixels = 1LL << 26;

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

struct StbFree {
  void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

// Top-down rows of kChannels samples a pixel (grey, grey and alpha, RGB, RGBA) into bottom-up
// BGR or BGRA rows padded to 4 bytes.
template <int kChannels>
void ToDib(const stbi_uc* samples, int w, int h, uint8_t* rows) {
  constexpr bool kAlpha = kChannels == 2 || kChannels == 4;
  constexpr bool kGrey = kChannels <= 2;
  constexpr int kBytes = kAlpha ? 4 : 3;
  const size_t stride = DibRowBytes(w, kBytes * 8);
  const size_t packed = static_cast<size_t>(w) * kChannels;
  for (int r = 0; r < h; ++r) {
    const stbi_uc* src = samples + static_cast<size_t>(h - 1 - r) * packed;
    uint8_t* dst = rows + static_cast<size_t>(r) * stride;
    for (int x = 0; x < w; ++x, src += kChannels, dst += kBytes) {
      dst[0] = src[kGrey ? 0 : 2];
      dst[1] = src[kGrey ? 0 : 1];
      dst[2] = src[0];
      if constexpr (kAlpha) dst[3] = src[kChannels - 1];
    }
  }
}

}  // namespace

bool DecodeImageFile(LPCWSTR path, DecodedImage* out) {
  if (!out) return false;
  *out = DecodedImage{};
  if (!path) return false;
  std::unique_ptr<FILE, FileCloser> file(_wfopen(path, u"rb"));
  if (!file) return false;

  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_file(file.get(), &w, &h, &channels)) return false;
  if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > kMaxPixels) return false;
  // Decoded in the file's own channels: only a full decode sees a PNG's colour key.
  std::unique_ptr<stbi_uc, StbFree> samples(stbi_load_from_file(file.get(), &w, &h, &channels, 0));
  if (!samples || w <= 0 || h <= 0 || channels < 1 || channels > 4) return false;
  // Grey with alpha and colour with alpha (a palette's or a colour key's included) keep it.
  const bool alpha = channels == 2 || channels == 4;
  const int bytes = alpha ? 4 : 3;

  std::vector<uint8_t> rows(DibRowBytes(w, bytes * 8) * static_cast<size_t>(h), 0);
  switch (channels) {
    case 1:
      ToDib<1>(samples.get(), w, h, rows.data());
      break;
    case 2:
      ToDib<2>(samples.get(), w, h, rows.data());
      break;
    case 3:
      ToDib<3>(samples.get(), w, h, rows.data());
      break;
    default:
      ToDib<4>(samples.get(), w, h, rows.data());
      break;
  }
  out->width = w;
  out->height = h;
  out->bitsPerPixel = bytes * 8;
  out->rows.swap(rows);
  return true;
}
