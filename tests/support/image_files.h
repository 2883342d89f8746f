// Image files for tests: PNG of any colour type and depth through libpng, BMP built field by
// field (so a test can make any field lie), and a scratch folder of the test's own, since ctest
// runs tests in parallel.
#pragma once

#include <png.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

struct Rgba {
  uint8_t r, g, b, a;
  bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// A 3 x 2 picture of four colours, top row first: red green blue / blue yellow red. Any flip or
// skew of the rows or columns moves a colour.
constexpr int kPicW = 3;
constexpr int kPicH = 2;
inline const std::vector<Rgba>& FourColours() {
  static const std::vector<Rgba> p = {{255, 0, 0, 255}, {0, 255, 0, 255},   {0, 0, 255, 255},
                                      {0, 0, 255, 255}, {255, 255, 0, 255}, {255, 0, 0, 255}};
  return p;
}

class ScratchDir {
 public:
  ScratchDir() {
    char name[] = "/tmp/kv_images_XXXXXX";
    if (mkdtemp(name)) path_ = name;
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

struct PngSpec {
  int colorType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  std::vector<uint8_t> rows = {};       // top row first, packed as the file stores samples
  std::vector<png_color> palette = {};  // palette images
  std::vector<uint8_t> alphas = {};     // tRNS of a palette image
  const png_color_16* key = nullptr;    // tRNS colour key of a grey or RGB image
};

inline bool WritePng(const std::string& path, int width, int height, const PngSpec& spec) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, spec.bitDepth, spec.colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
      png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    if (!spec.alphas.empty())
      png_set_tRNS(png, info, spec.alphas.data(), static_cast<int>(spec.alphas.size()), nullptr);
    if (spec.key) png_set_tRNS(png, info, nullptr, 0, const_cast<png_color_16*>(spec.key));
    png_write_info(png, info);
    const size_t stride = spec.rows.size() / static_cast<size_t>(height);
    for (int y = 0; y < height; ++y)
      png_write_row(png, const_cast<uint8_t*>(spec.rows.data() + y * stride));
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, info ? &info : nullptr);
  return std::fclose(f) == 0 && ok;
}

// 8-bit RGB or RGBA rows of a picture, top row first, for WritePng.
inline std::vector<uint8_t> RgbRows(const std::vector<Rgba>& picture, bool alpha) {
  std::vector<uint8_t> rows;
  for (const Rgba& p : picture) {
    rows.insert(rows.end(), {p.r, p.g, p.b});
    if (alpha) rows.push_back(p.a);
  }
  return rows;
}

inline void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// An uncompressed bottom-up BMP of 24 or 32 bits with a 40-byte info header and every size
// field filled in; the rows are padded to 4 bytes.
inline std::vector<uint8_t> MakeBmp(int width, int height, int bits,
                                    const std::vector<Rgba>& topFirst) {
  const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  std::vector<uint8_t> b(54 + stride * height, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<uint32_t>(b.size()));
  Put32(b, 10, 54);
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<uint32_t>(width));
  Put32(b, 22, static_cast<uint32_t>(height));
  Put16(b, 26, 1);
  Put16(b, 28, static_cast<uint16_t>(bits));
  Put32(b, 34, static_cast<uint32_t>(stride * height));
  for (int y = 0; y < height; ++y) {
    uint8_t* row = b.data() + 54 + stride * (height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const Rgba& p = topFirst[static_cast<size_t>(y) * width + x];
      uint8_t* px = row + x * (bits / 8);
      px[0] = p.b;
      px[1] = p.g;
      px[2] = p.r;
      if (bits == 32) px[3] = p.a;
    }
  }
  return b;
}
