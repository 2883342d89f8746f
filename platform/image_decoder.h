// The image decoder: image files (PNG, JPEG, BMP, GIF) into the rows of a device-independent
// bitmap. Files whose pixels carry alpha give 32-bit BGRA with straight alpha; all others
// (true colour, palette, grey, 16 bits per channel) give 24-bit BGR. Rows are stored bottom row
// first, each padded to a multiple of 4 bytes, so they upload with a GL unpack alignment of 4.
//
// Any thread; no shared state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "win32.h"

struct DecodedImage {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;       // 24 or 32
  std::vector<uint8_t> rows;  // height rows of DibRowBytes(width, bitsPerPixel) bytes
};

// Bytes of one stored row: width pixels of bitsPerPixel bits, rounded up to 4 bytes.
inline size_t DibRowBytes(int width, int bitsPerPixel) {
  if (width <= 0 || bitsPerPixel <= 0) return 0;
  return ((static_cast<size_t>(width) * static_cast<size_t>(bitsPerPixel) + 31) / 32) * 4;
}

// Decodes the file at the UTF-16 path. False, with *out emptied, for a null argument, a file
// that cannot be opened or a picture that cannot be decoded.
PLATFORM_API bool DecodeImageFile(LPCWSTR path, DecodedImage* out);
