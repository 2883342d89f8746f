// The image decoder: every kind of file comes out as bottom-up BGR or BGRA rows padded to 4
// bytes, and broken files fail cleanly.
#include <gtest/gtest.h>
#include <stb_image_write.h>  // the packaged library, for the JPEG row

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "image_decoder.h"
#include "image_files.h"
#include "win32.h"

namespace {

std::u16string Wide(const std::string& utf8) {
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// Per-pixel alphas of the picture, top row first; 0 and 255 included.
const uint8_t kAlphas[6] = {255, 200, 128, 64, 1, 0};
const uint8_t kGreys[6] = {0, 51, 102, 153, 204, 255};

// Alphas are given by position, so the picture must have no more pixels than kAlphas has entries.
std::vector<Rgba> WithAlphas() {
  std::vector<Rgba> p = FourColours();
  for (size_t i = 0; i < p.size(); ++i) p[i].a = kAlphas[i];
  return p;
}

std::vector<Rgba> Greys(bool alpha) {
  std::vector<Rgba> p;
  for (size_t i = 0; i < 6; ++i)
    p.push_back({kGreys[i], kGreys[i], kGreys[i], alpha ? kAlphas[i] : uint8_t(255)});
  return p;
}

// 16-bit samples (big-endian in the file), each 8-bit value v as v * 257.
std::vector<uint8_t> Widen(const std::vector<uint8_t>& samples) {
  std::vector<uint8_t> out;
  // v * 257 is the byte v twice: 51 becomes 13107, or 0x3333. Reducing the sample to 8 bits gives
  // back exactly v, which is why the 16-bit cases can demand a tolerance of 0.
  for (uint8_t v : samples) out.insert(out.end(), {v, v});
  return out;
}

std::vector<uint8_t> GreyRows(bool alpha) {
  std::vector<uint8_t> rows;
  for (size_t i = 0; i < 6; ++i) {
    rows.push_back(kGreys[i]);
    if (alpha) rows.push_back(kAlphas[i]);
  }
  return rows;
}

// The four colours as palette entries 0..3; the picture as 4-bit indices, two per byte.
const std::vector<png_color> kPalette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
// Three 4-bit indices fill a byte and a half, and a PNG row starts on a whole byte, so the low
// half of each row's second byte is padding.
const std::vector<uint8_t> kIndexRows = {0x01, 0x20, 0x23, 0x00};  // 0 1 2 / 2 3 0

// One kind of file: write creates it at the given path, and bits is the depth the decoder must
// choose, 32 where the file carries transparency and 24 otherwise. tolerance is the largest
// difference allowed per colour channel; only the JPEG, which is lossy, needs one above 0.
struct Case {
  const char* what;
  std::function<bool(const std::string&)> write;
  int bits;
  std::vector<Rgba> expected;  // top row first
  int tolerance;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// The writer keeps its own copy of spec, since it runs in the test body, long after the temporary
// passed here is gone. A colour key inside spec is only a pointer, so what it points to must live
// as long.
std::function<bool(const std::string&)> Png(PngSpec spec) {
  return [spec](const std::string& path) { return WritePng(path, kPicW, kPicH, spec); };
}

std::vector<Case> Cases() {
  static const png_color_16 blueKey{0, 0, 0, 255, 0};  // outlives the writers
  // The key makes pixels of exactly its colour fully transparent and leaves the others opaque, so
  // an RGB file without an alpha channel still has to decode to 32 bits.
  std::vector<Rgba> keyed = FourColours();
  for (Rgba& p : keyed) p.a = (p == Rgba{0, 0, 255, 255}) ? 0 : 255;
  // The transparency list {255, 90, 255, 255} goes by palette entry. Entry 1 is green, so the
  // green pixels, and no others, get alpha 90.
  std::vector<Rgba> paletteAlpha = FourColours();
  for (Rgba& p : paletteAlpha) p.a = (p == Rgba{0, 255, 0, 255}) ? 90 : 255;
  const std::vector<Rgba> opaque = FourColours();
  // One flat colour for all six pixels: sharp edges between colours would be blurred by the JPEG
  // compression and would need a much larger tolerance.
  const std::vector<Rgba> jpegBlue(6, Rgba{30, 60, 200, 255});
  return {
      {"8-bit RGB PNG", Png({PNG_COLOR_TYPE_RGB, 8, RgbRows(opaque, false)}), 24, opaque, 0},
      {"8-bit RGBA PNG", Png({PNG_COLOR_TYPE_RGBA, 8, RgbRows(WithAlphas(), true)}), 32,
       WithAlphas(), 0},
      {"48-bit PNG", Png({PNG_COLOR_TYPE_RGB, 16, Widen(RgbRows(opaque, false))}), 24, opaque, 0},
      {"64-bit PNG", Png({PNG_COLOR_TYPE_RGBA, 16, Widen(RgbRows(WithAlphas(), true))}), 32,
       WithAlphas(), 0},
      {"4-bit palette PNG", Png({PNG_COLOR_TYPE_PALETTE, 4, kIndexRows, kPalette}), 24, opaque, 0},
      {"palette PNG with transparency",
       Png({PNG_COLOR_TYPE_PALETTE, 4, kIndexRows, kPalette, {255, 90, 255, 255}}), 32,
       paletteAlpha, 0},
      {"grey PNG", Png({PNG_COLOR_TYPE_GRAY, 8, GreyRows(false)}), 24, Greys(false), 0},
      {"16-bit grey PNG", Png({PNG_COLOR_TYPE_GRAY, 16, Widen(GreyRows(false))}), 24, Greys(false),
       0},
      {"grey PNG with alpha", Png({PNG_COLOR_TYPE_GRAY_ALPHA, 8, GreyRows(true)}), 32, Greys(true),
       0},
      {"RGB PNG with a colour key",
       Png({PNG_COLOR_TYPE_RGB, 8, RgbRows(opaque, false), {}, {}, &blueKey}), 32, keyed, 0},
      {"24-bit BMP",
       [=](const std::string& p) { return WriteBytes(p, MakeBmp(kPicW, kPicH, 24, opaque)); }, 24,
       opaque, 0},
      {"JPEG",
       [=](const std::string& p) {
         const std::vector<uint8_t> rgb = RgbRows(jpegBlue, false);
         return stbi_write_jpg(p.c_str(), kPicW, kPicH, 3, rgb.data(), 100) != 0;
       },
       24, jpegBlue, 6},
  };
}

class DecodedFiles : public ::testing::TestWithParam<Case> {};

TEST_P(DecodedFiles, GiveBottomUpRowsOfTwentyFourOrThirtyTwoBits) {
  const Case& c = GetParam();
  ScratchDir dir;
  const std::string path = dir.File("그림 파일");  // a Korean name: the path travels as UTF-16
  ASSERT_TRUE(c.write(path));

  DecodedImage out;
  ASSERT_TRUE(DecodeImageFile(Wide(path).c_str(), &out));
  ASSERT_EQ(out.width, kPicW);
  ASSERT_EQ(out.height, kPicH);
  ASSERT_EQ(out.bitsPerPixel, c.bits);
  // Both depths give the same row length for a picture three pixels wide, so a single constant
  // serves every case.
  const size_t stride = 12;  // 9 bytes padded to 12, or 3 x 4
  ASSERT_EQ(DibRowBytes(kPicW, c.bits), stride);
  ASSERT_EQ(out.rows.size(), stride * kPicH);
  for (int y = 0; y < kPicH; ++y) {
    for (int x = 0; x < kPicW; ++x) {
      const Rgba& want = c.expected[static_cast<size_t>(y) * kPicW + x];
      // The rows are stored bottom-up while expected starts at the top. With two rows, the top one
      // (y = 0) starts at byte 12; at 24 bits its pixel x = 2 lies 6 bytes further, at byte 18.
      // Within a pixel the order is blue, green, red, then alpha.
      const uint8_t* px = out.rows.data() + stride * (kPicH - 1 - y) + x * (c.bits / 8);
      EXPECT_NEAR(px[0], want.b, c.tolerance) << "blue at " << x << "," << y;
      EXPECT_NEAR(px[1], want.g, c.tolerance) << "green at " << x << "," << y;
      EXPECT_NEAR(px[2], want.r, c.tolerance) << "red at " << x << "," << y;
      if (c.bits == 32) {
        EXPECT_EQ(px[3], want.a) << "alpha at " << x << "," << y;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DecodedFiles, ::testing::ValuesIn(Cases()));

TEST(ImageDecoder, BrokenFilesFailAndLeaveNothing) {
  ScratchDir dir;
  const std::string good = dir.File("good.png");
  ASSERT_TRUE(WritePng(good, kPicW, kPicH, {PNG_COLOR_TYPE_RGB, 8, RgbRows(FourColours(), false)}));
  std::vector<uint8_t> png;
  {
    FILE* f = std::fopen(good.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    int ch;
    while ((ch = std::fgetc(f)) != EOF) png.push_back(static_cast<uint8_t>(ch));
    std::fclose(f);
  }
  auto withSize = [&](uint32_t w, uint32_t h) {  // IHDR's width and height, big-endian
    std::vector<uint8_t> b = png;
    for (int i = 0; i < 4; ++i) {
      // The width follows the 8-byte signature and the length and type of IHDR, 4 bytes each,
      // hence offset 16; the height comes 4 bytes later. 100000 is 0x000186A0 and is stored as 00
      // 01 86 A0.
      b[16 + i] = static_cast<uint8_t>(w >> (24 - 8 * i));
      b[20 + i] = static_cast<uint8_t>(h >> (24 - 8 * i));
    }
    return b;
  };
  // The fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 random(7);
  std::vector<uint8_t> noise(4096);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
  std::vector<uint8_t> flatBmp = MakeBmp(kPicW, kPicH, 24, FourColours());
  // The width stands behind the 14-byte file header and the 4-byte size field of the info header,
  // at offset 18.
  Put32(flatBmp, 18, 0);  // zero width
  // A JPEG whose first Huffman table counts 400 codes, more than the 256 a table can hold (the
  // decoding library would write its code sizes past their array).
  std::vector<uint8_t> jpeg;
  const std::vector<uint8_t> rgb = RgbRows(FourColours(), false);
  ASSERT_NE(stbi_write_jpg_to_func(
                [](void* context, void* data, int size) {
                  auto* out = static_cast<std::vector<uint8_t>*>(context);
                  out->insert(out->end(), static_cast<uint8_t*>(data),
                              static_cast<uint8_t*>(data) + size);
                },
                &jpeg, kPicW, kPicH, 3, rgb.data(), 90),
            0);
  std::vector<uint8_t> hugeTable = jpeg;
  // The search for the FF C4 marker begins behind the two bytes of the start-of-image marker.
  size_t dht = 2;
  while (dht + 1 < hugeTable.size() && !(hugeTable[dht] == 0xFF && hugeTable[dht + 1] == 0xC4))
    ++dht;
  ASSERT_LT(dht + 21, hugeTable.size());
  // Marker, segment length and table number take 2 + 2 + 1 bytes, so the 16 counts start at dht +
  // 5, the first for codes of one bit. Indices 14 and 15 are thus the two longest lengths, and 200
  // + 200 makes the 400.
  hugeTable[dht + 5 + 14] = 200;  // codes of 15 and 16 bits
  hugeTable[dht + 5 + 15] = 200;
  // The same JPEG with its scan decoding the first component through tables 3, which no DHT
  // defines (the library would read them from uninitialised memory).
  std::vector<uint8_t> undefinedTable = jpeg;
  size_t sos = 2;
  while (sos + 1 < undefinedTable.size() &&
         !(undefinedTable[sos] == 0xFF && undefinedTable[sos + 1] == 0xDA))
    ++sos;
  ASSERT_LT(sos + 6, undefinedTable.size());
  // Behind the marker (2 bytes), the length (2), the component count (1) and the first component's
  // number (1) comes the byte that selects its tables, DC in the high half and AC in the low half.
  undefinedTable[sos + 6] = 0x33;  // DC table 3, AC table 3

  struct Row {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // The cut at 45 bytes keeps the signature and IHDR (33 bytes), the length and type of the next
  // chunk (8) and 4 bytes of its data; the cut at 20 falls between width and height. At 24 bits,
  // 16000 x 16000 pixels would need 768,000,000 bytes of rows.
  const std::vector<Row> rows = {
      {"empty file", {}},
      {"random bytes", noise},
      {"PNG cut inside its pixel data", std::vector<uint8_t>(png.begin(), png.begin() + 45)},
      {"PNG cut inside its header", std::vector<uint8_t>(png.begin(), png.begin() + 20)},
      {"PNG claiming 100000 x 100000 pixels", withSize(100000, 100000)},
      {"PNG claiming 16000 x 16000 pixels", withSize(16000, 16000)},
      {"BMP of zero width", flatBmp},
      {"text", {'h', 'e', 'l', 'l', 'o'}},
      {"JPEG with a Huffman table of 400 codes", hugeTable},
      {"JPEG whose scan uses undefined Huffman tables", undefinedTable},
  };
  for (const Row& row : rows) {
    const std::string path = dir.File("bad");
    ASSERT_TRUE(WriteBytes(path, row.bytes)) << row.what;
    // The result starts out filled with plausible values, so the checks below prove that a failed
    // decode clears it and does not merely leave it untouched.
    DecodedImage out{5, 5, 24, std::vector<uint8_t>(100, 1)};
    EXPECT_FALSE(DecodeImageFile(Wide(path).c_str(), &out)) << row.what;
    EXPECT_EQ(out.width, 0) << row.what;
    EXPECT_EQ(out.height, 0) << row.what;
    EXPECT_EQ(out.bitsPerPixel, 0) << row.what;
    EXPECT_TRUE(out.rows.empty()) << row.what;
  }

  DecodedImage out;
  EXPECT_FALSE(DecodeImageFile(Wide(dir.File("missing.png")).c_str(), &out));
  EXPECT_FALSE(DecodeImageFile(nullptr, &out));
  // The file is the good one, so the null result is the only reason left for this call to fail.
  EXPECT_FALSE(DecodeImageFile(Wide(good).c_str(), nullptr));
}

}  // namespace
