// The image objects' file loaders. Neither makes GL calls: the object's first draw uploads.
#include <cstring>
#include <memory>
#include <vector>

#include "gl_object.h"
#include "gl_render.h"
#include "image_file.h"

namespace {

constexpr size_t kFileHeader = 14;
constexpr size_t kInfoHeader = 40;
constexpr size_t kHeader = kFileHeader + kInfoHeader;
constexpr uint32_t kRgb = 0;        // no compression
constexpr uint32_t kBitfields = 3;  // no compression, colour masks after the info header
// The same bound as the decoder's: no screen takes a wider texture.
constexpr int32_t kMaxSide = 1 << 14;

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

long FileSize(FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(f);
  return std::fseek(f, 0, SEEK_SET) == 0 ? size : -1;
}

// The rows of an uncompressed bottom-up 24- or 32-bit BMP, taken as the file stores them. Every
// header field that decides what is read is checked against the others and the file's length
// before anything is allocated.
bool ReadBmpRows(FILE* f, std::vector<unsigned char>* rows, int* width, int* height) {
  const long fileSize = FileSize(f);
  uint8_t h[kHeader + 12];  // the headers and the colour masks that may follow them
  if (fileSize < static_cast<long>(kHeader) || std::fread(h, 1, kHeader, f) != kHeader)
    return false;
  if (h[0] != 'B' || h[1] != 'M') return false;
  const uint32_t offset = U32(h + 10);
  const uint32_t infoSize = U32(h + 14);
  const int32_t w = I32(h + 18);
  const int32_t ht = I32(h + 22);  // negative for top-down rows, which the layout cannot take
  const uint16_t planes = U16(h + 26);
  const uint16_t bits = U16(h + 28);
  const uint32_t compression = U32(h + 30);
  const uint32_t imageSize = U32(h + 34);

  if (infoSize < kInfoHeader || infoSize > static_cast<uint32_t>(fileSize) - kFileHeader)
    return false;
  if (planes != 1 || (bits != 24 && bits != 32)) return false;
  if (w <= 0 || ht <= 0 || w > kMaxSide || ht > kMaxSide) return false;
  if (compression == kBitfields) {
    // Only the masks of plain blue, green, red bytes keep the bytes usable as they stand.
    if (bits != 32 || std::fread(h + kHeader, 1, 12, f) != 12 || U32(h + 54) != 0x00FF0000u ||
        U32(h + 58) != 0x0000FF00u || U32(h + 62) != 0x000000FFu)
      return false;
  } else if (compression != kRgb) {
    return false;
  }
  const size_t stride = DibRowBytes(w, bits);
  const size_t length = stride * static_cast<size_t>(ht);
  if (imageSize != 0 && imageSize != length) return false;
  // The pixels come after the headers: the info header, then the masks unless it holds them.
  const bool masksAfterInfo = compression == kBitfields && infoSize < kInfoHeader + 12;
  if (offset < kFileHeader + infoSize + (masksAfterInfo ? 12 : 0)) return false;
  if (offset > static_cast<uint64_t>(fileSize) || length > static_cast<uint64_t>(fileSize) - offset)
    return false;

  std::vector<unsigned char> data(length);
  if (std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0 ||
      std::fread(data.data(), 1, length, f) != length)
    return false;
  rows->swap(data);
  *width = w;
  *height = ht;
  return true;
}

}  // namespace

void GlRender::GlLoadTexturePng(const char* path, GlObject* object) {
  if (!object) return;
  DecodedImage decoded;
  if (!DecodeAnsiPath(path, &decoded)) return;
  object->pixels.swap(decoded.rows);
  object->imageWidth = decoded.width;
  object->imageHeight = decoded.height;
}

void GlRender::GlLoadTextureBmp(const char* path, GlObject* object) {
  if (!object) return;
  std::unique_ptr<FILE, FileCloser> file(OpenAnsiPath(path, u"rb"));
  if (!file) return;
  std::vector<unsigned char> rows;
  int width = 0, height = 0;
  if (!ReadBmpRows(file.get(), &rows, &width, &height)) return;
  object->pixels.swap(rows);
  object->imageWidth = width;
  object->imageHeight = height;
}
