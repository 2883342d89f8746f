// The image decoder over stb_image. The library's own functions are compiled static into this
// file only, so no other copy in the process can clash with them.
#include "image_decoder.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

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

// Whether the Huffman tables of a JPEG file are safe for stb_image, which checks neither of:
// - a table lists at most 256 codes (it stores their sizes in 257 bytes and would write past);
// - a scan uses only tables defined before it (an undefined table is uninitialised memory, and
//   decoding through it reads far outside the table).
// The walk reads the markers as stb_image does: fill bytes 0xFF before any marker (the first
// one too), a segment with a length skipped by it, any other byte (entropy-coded data, padding)
// one at a time, and the tables of a DHT segment read on while its length lasts, even past its
// end. A baseline scan decodes through both tables of each component, a progressive one
// through the DC table (first DC pass) or the AC table (AC passes) alone. Files that do not
// start with 0xFF are no JPEG to stb_image and pass.
bool JpegHuffmanTablesSound(const uint8_t* p, size_t n) {
  if (n < 2 || p[0] != 0xFF) return true;
  auto at = [&](size_t i) -> unsigned { return i < n ? p[i] : 0u; };  // 0 past the end, as stb
  unsigned defined = 0;  // bit id: DC table id; bit 4 + id: AC table id
  bool progressive = false;
  size_t i = 0;
  while (i + 1 < n) {
    const unsigned marker = p[i + 1];
    if (p[i] != 0xFF || marker == 0xFF) {
      ++i;
      continue;
    }
    // Stuffed zero, restart markers, TEM, SOI and EOI have no length.
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9)) {
      i += 2;
      continue;
    }
    const size_t length = at(i + 2) << 8 | at(i + 3);
    if (marker == 0xC2) progressive = true;
    if (marker == 0xC4) {
      long left = static_cast<long>(length) - 2;
      size_t table = i + 4;
      while (left > 0 && table < n) {
        size_t codes = 0;
        for (size_t k = 1; k <= 16; ++k) codes += at(table + k);
        if (codes > 256) return false;
        const unsigned kind = at(table) >> 4, id = at(table) & 15;
        if (kind <= 1 && id <= 3) defined |= 1u << (kind * 4 + id);
        table += 17 + codes;
        left -= static_cast<long>(17 + codes);
      }
    }
    if (marker == 0xDA) {
      const size_t components = at(i + 4);
      const size_t spectral = i + 5 + 2 * components;  // Ss, then Se, then Ah and Al
      const bool dcPass = at(spectral) == 0;
      const bool firstPass = (at(spectral + 2) >> 4) == 0;
      for (size_t c = 0; c < components; ++c) {
        const unsigned dc = at(i + 6 + 2 * c) >> 4, ac = at(i + 6 + 2 * c) & 15;
        const bool usesDc = !progressive || (dcPass && firstPass);
        const bool usesAc = !progressive || !dcPass;
        if (usesDc && (dc > 3 || !(defined & 1u << dc))) return false;
        if (usesAc && (ac > 3 || !(defined & 1u << (4 + ac)))) return false;
      }
    }
    i += 2 + length;
  }
  return true;
}

}  // namespace

bool DecodeImageFile(LPCWSTR path, DecodedImage* out) {
  if (!out) return false;
  *out = DecodedImage{};
  if (!path) return false;
  std::vector<uint8_t> file_bytes;
  {
    std::unique_ptr<FILE, FileCloser> file(_wfopen(path, u"rb"));
    if (!file) return false;
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file.get())) > 0)
      file_bytes.insert(file_bytes.end(), buffer, buffer + got);
    if (std::ferror(file.get())) return false;
  }
  // stb_image takes an int length; no picture a screen shows comes near it.
  if (file_bytes.empty() || file_bytes.size() > static_cast<size_t>(INT_MAX)) return false;
  if (!JpegHuffmanTablesSound(file_bytes.data(), file_bytes.size())) return false;
  const int size = static_cast<int>(file_bytes.size());

  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(file_bytes.data(), size, &w, &h, &channels)) return false;
  if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > kMaxPixels) return false;
  // Decoded in the file's own channels: only a full decode sees a PNG's colour key.
  std::unique_ptr<stbi_uc, StbFree> samples(
      stbi_load_from_memory(file_bytes.data(), size, &w, &h, &channels, 0));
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
