#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "font_internal.h"
#include "gx_font.h"
#include "sfnt_check.h"
#include "skyline_atlas.h"
#include "text_stash.h"

namespace {

std::vector<unsigned char> ReadFile(const char* path) {
  std::vector<unsigned char> bytes;
  if (FILE* f = std::fopen(path, "rb")) {
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
  }
  return bytes;
}

unsigned char* MallocCopy(const std::vector<unsigned char>& bytes) {
  auto* p = static_cast<unsigned char*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
  if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
  return p;
}

// A stash without a GL context: the callbacks record what they receive.
struct Recorder {
  std::vector<std::vector<int>> uploads;
  std::vector<int> draws;  // vertex counts
};

struct StashDeleter {
  void operator()(TextStash* s) const { TextStash::Delete(s); }
};
using StashPtr = std::unique_ptr<TextStash, StashDeleter>;

StashPtr MakeStash(Recorder* rec, int size = 2048) {
  TextStashParams p;
  p.width = size;
  p.height = size;
  p.user = rec;
  p.update = [](void* u, int* r, const unsigned char*) {
    static_cast<Recorder*>(u)->uploads.push_back({r[0], r[1], r[2], r[3]});
  };
  p.draw = [](void* u, const float*, const float*, const unsigned int*, int n) {
    static_cast<Recorder*>(u)->draws.push_back(n);
  };
  return StashPtr(TextStash::Create(p));
}

const char* kGothic = "./Common/Fonts/NanumGothic.ttf";

// count consecutive code points of the Basic Multilingual Plane from first, as UTF-8.
std::string Utf8Run(char32_t first, int count) {
  std::string text;
  for (char32_t cp = first; cp < first + static_cast<char32_t>(count); ++cp) {
    text += static_cast<char>(0xE0 | (cp >> 12));
    text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return text;
}

// Sum of coverage inside the rectangle of the atlas.
long Ink(const TextStash& s, int x0, int y0, int x1, int y1) {
  long sum = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) sum += s.Image()[static_cast<size_t>(y) * s.Width() + x];
  return sum;
}

TEST(SkylinePacker, RandomRectanglesNeverOverlapAndStayInside) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 20; ++round) {
    const int W = 64 + static_cast<int>(rng() % 200), H = 64 + static_cast<int>(rng() % 200);
    SkylineAtlas atlas(W, H);
    std::vector<unsigned char> taken(static_cast<size_t>(W) * H, 0);
    int placed = 0;
    for (int i = 0; i < 400; ++i) {
      const int w = 1 + static_cast<int>(rng() % 40), h = 1 + static_cast<int>(rng() % 40);
      int x, y;
      if (!atlas.AddRect(w, h, &x, &y)) continue;
      ++placed;
      ASSERT_GE(x, 0);
      ASSERT_GE(y, 0);
      ASSERT_LE(x + w, W) << "round " << round;
      ASSERT_LE(y + h, H) << "round " << round;
      for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) {
          ASSERT_EQ(taken[static_cast<size_t>(yy) * W + xx], 0) << "overlap at " << xx << "," << yy;
          taken[static_cast<size_t>(yy) * W + xx] = 1;
        }
      // The skyline stays sorted, gapless and across the whole width.
      int end = 0;
      for (const auto& n : atlas.Nodes()) {
        ASSERT_EQ(n.x, end);
        ASSERT_GT(n.width, 0);
        end += n.width;
      }
      ASSERT_EQ(end, W);
    }
    EXPECT_GT(placed, 10);
  }
}

TEST(SkylinePacker, ARectangleAsTallAsTheAtlasFitsAnEmptyOne) {
  SkylineAtlas atlas(16, 16);
  int x, y;
  EXPECT_TRUE(atlas.AddRect(16, 16, &x, &y));
  EXPECT_FALSE(atlas.AddRect(1, 1, &x, &y));
  atlas.Reset();
  EXPECT_FALSE(atlas.AddRect(17, 1, &x, &y));
  EXPECT_TRUE(atlas.AddRect(1, 1, &x, &y));
}

// Every code point of the UTF-8 decoder round-trips, and the invalid forms reject for good.
TEST(Utf8Decoder, DecodesEveryScalarValueAndRejectsTheInvalidForms) {
  for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    unsigned char b[4];
    int n;
    if (cp < 0x80) {
      b[0] = static_cast<unsigned char>(cp), n = 1;
    } else if (cp < 0x800) {
      b[0] = 0xC0 | (cp >> 6), b[1] = 0x80 | (cp & 0x3F), n = 2;
    } else if (cp < 0x10000) {
      b[0] = 0xE0 | (cp >> 12), b[1] = 0x80 | ((cp >> 6) & 0x3F), b[2] = 0x80 | (cp & 0x3F), n = 3;
    } else {
      b[0] = 0xF0 | (cp >> 18), b[1] = 0x80 | ((cp >> 12) & 0x3F);
      b[2] = 0x80 | ((cp >> 6) & 0x3F), b[3] = 0x80 | (cp & 0x3F), n = 4;
    }
    uint32_t state = 0, out = 0;
    for (int i = 0; i < n; ++i) {
      const uint32_t s = DecodeUtf8(&state, &out, b[i]);
      ASSERT_EQ(s == kUtf8Accept, i == n - 1) << std::hex << cp;
    }
    ASSERT_EQ(out, cp);
  }

  struct Row {
    const char* what;
    std::string bytes;
  } const invalid[] = {
      {"stray continuation", "\x80"},
      {"C0 lead", "\xC0\xAF"},
      {"C1 lead", "\xC1\xBF"},
      {"overlong three bytes", "\xE0\x80\xAF"},
      {"overlong four bytes", "\xF0\x80\x80\xAF"},
      {"encoded surrogate", "\xED\xA0\x80"},
      {"above U+10FFFF", "\xF4\x90\x80\x80"},
      {"F5 lead", "\xF5\x80\x80\x80"},
      {"FF byte", "\xFF"},
      {"lead then ASCII", "\xE4\x41"},
      {"five-byte form", "\xF8\x88\x80\x80\x80"},
  };
  for (const Row& row : invalid) {
    uint32_t state = 0, out = 0;
    for (unsigned char c : row.bytes) DecodeUtf8(&state, &out, c);
    EXPECT_EQ(state, kUtf8Reject) << row.what;
    // Rejection is final: a valid "A" afterwards yields nothing.
    EXPECT_EQ(DecodeUtf8(&state, &out, 'A'), kUtf8Reject) << row.what;
  }
}

TEST(TextStash, SizeInTenthsIsClampedAndNaNIsZero) {
  struct Row {
    float size;
    int size10;
  } const rows[] = {{12.0f, 120},     {12.05f, 120},  {12.1f, 121},     {3276.7f, 32767},
                    {5000.0f, 32767}, {1e30f, 32767}, {-1e30f, -32768}, {NAN, 0},
                    {INFINITY, 0},    {-INFINITY, 0}};
  for (const Row& r : rows) EXPECT_EQ(StashSize10(r.size), r.size10) << r.size;
}

struct GothicStash : ::testing::Test {
  Recorder rec;
  StashPtr stash;
  int font = -1;
  void SetUp() override {
    stash = MakeStash(&rec);
    ASSERT_TRUE(stash);
    font = stash->AddFontFile("sans-bold", kGothic);
    ASSERT_EQ(font, 0) << "run scripts/install_fonts";
    stash->state.font = font;
  }
};

TEST_F(GothicStash, FirstDrawUploadsTheWhiteBlockAndLaterDrawsOnlyNewGlyphs) {
  stash->DrawText(0, 0, "");
  ASSERT_EQ(rec.uploads.size(), 1u);
  EXPECT_EQ(rec.uploads[0], (std::vector<int>{0, 0, 2, 2}));
  EXPECT_TRUE(rec.draws.empty());

  stash->state.size = 24;
  stash->DrawText(10, 10, "가나");
  EXPECT_EQ(rec.uploads.size(), 2u);
  EXPECT_EQ(rec.draws, (std::vector<int>{12}));
  stash->DrawText(10, 10, "가나");  // cached: nothing to upload
  EXPECT_EQ(rec.uploads.size(), 2u);
  EXPECT_EQ(rec.draws.size(), 2u);
}

TEST_F(GothicStash, A171GlyphStringReachesTheDrawCallbackInTwoBatches) {
  stash->state.size = 10;
  stash->DrawText(0, 0, std::string(171, 'x').c_str());
  EXPECT_EQ(rec.draws, (std::vector<int>{1020, 6}));
}

TEST_F(GothicStash, HangulAt200PixelsRasterisesWithInk) {
  // Far beyond the scratch arena: the rasteriser's buffers come from the heap.
  stash->state.size = 200;
  float b[4];
  const float adv = stash->TextBounds(0, 0, "한글", nullptr, b);
  EXPECT_GT(adv, 300.0f);
  EXPECT_GT(b[2] - b[0], 300.0f);
  EXPECT_GT(b[3] - b[1], 150.0f);
  ASSERT_EQ(stash->GlyphCount(font), 2);
  // Both glyphs have coverage in the atlas (a blank glyph would mean a failed allocation).
  long total = Ink(*stash, 0, 0, 2048, 2048) - 4 * 255;  // minus the white block
  EXPECT_GT(total, 255L * 5000);
}

TEST_F(GothicStash, TheFullAtlasIsClearedOnceAndTheGlyphRetried) {
  // 64 px syllables: about 30 per row and 30 rows fill the atlas well before 2000 of them.
  stash->state.size = 64;
  const std::string text = Utf8Run(0xAC00, 1500);
  float b[4];
  stash->state.align = ALIGN_LEFT | ALIGN_BASELINE;
  const float adv = stash->TextBounds(0, 0, text.c_str(), nullptr, b);
  EXPECT_GE(stash->ResetCount(), 1);
  // No character was lost: the advance equals that of the syllables measured one by one.
  const float one = stash->TextBounds(0, 0, "\xEA\xB0\x80", nullptr, nullptr);
  EXPECT_NEAR(adv, one * 1500, one / 2);
  // A later draw after the reset still finds its glyphs.
  rec.draws.clear();
  stash->DrawText(0, 0, "\xEA\xB0\x80");
  EXPECT_EQ(rec.draws, (std::vector<int>{6}));
}

TEST_F(GothicStash, ResetFlushesTheBatchBeforeClearing) {
  stash->state.size = 64;
  const std::string text = Utf8Run(0xB000, 1500);
  rec.draws.clear();
  rec.uploads.clear();
  stash->DrawText(0, 0, text.c_str());
  ASSERT_GE(stash->ResetCount(), 1);
  int vertices = 0;
  for (int n : rec.draws) vertices += n;
  EXPECT_EQ(vertices, 1500 * 6);  // every syllable was drawn, none dropped by the reset
  EXPECT_GE(rec.uploads.size(), 2u);
}

TEST_F(GothicStash, AGlyphLargerThanTheAtlasIsSkippedWithoutAReset) {
  stash->state.size = 3000;  // 3000 px > 2048 texels
  stash->state.align = ALIGN_LEFT | ALIGN_BASELINE;
  float b[4];
  EXPECT_EQ(stash->TextBounds(5, 5, "가", nullptr, b), 0.0f);
  EXPECT_EQ(stash->ResetCount(), 0);
  EXPECT_EQ(b[0], 5.0f);
  EXPECT_EQ(b[2], 5.0f);
}

TEST_F(GothicStash, LineBoundsRunFromTheAscenderDownByTheLineHeight) {
  stash->state.size = 40;
  stash->state.align = ALIGN_LEFT | ALIGN_BASELINE;
  float miny = 0, maxy = 0, b[4];
  stash->LineBounds(100, &miny, &maxy);
  stash->TextBounds(0, 100, "가Ag", nullptr, b);
  EXPECT_GT(maxy, 100.0f);  // above the baseline, y up
  EXPECT_LT(miny, 100.0f);
  EXPECT_GE(maxy + 1, b[3]);  // the ink lies within the line
  EXPECT_LE(miny - 1, b[1]);
}

TEST_F(GothicStash, IterationOverAnUndecodableTailKeepsThePenAndGivesNoStaleQuad) {
  stash->state.size = 20;
  stash->state.align = ALIGN_LEFT | ALIGN_BASELINE;
  const char text[] =
      "ab\xFF"
      "c";
  TextIter it;
  GlyphQuad q;
  ASSERT_TRUE(stash->TextIterInit(&it, 0, 0, text, nullptr));
  std::vector<const char*> starts;
  std::vector<float> xs;
  GlyphQuad last{};
  while (stash->TextIterNext(&it, &q)) {
    starts.push_back(it.str);
    xs.push_back(it.x);
    last = q;
  }
  ASSERT_EQ(starts.size(), 3u);
  EXPECT_EQ(starts[2], text + 2);
  EXPECT_EQ(xs[2], xs[1]);
  EXPECT_EQ(last.x0, last.x1);  // empty, not the quad of "b"
}

// Each row is a broken or hostile font file; each must be refused without a crash.
TEST(TextStashFonts, HostileFontFilesAreRefused) {
  const std::vector<unsigned char> good = ReadFile(kGothic);
  ASSERT_GT(good.size(), 1000u) << "run scripts/install_fonts";
  auto u32 = [](std::vector<unsigned char>& d, size_t at, uint32_t v) {
    d[at] = v >> 24, d[at + 1] = v >> 16, d[at + 2] = v >> 8, d[at + 3] = v;
  };
  auto record = [&](const std::vector<unsigned char>& d, const char* tag) -> size_t {
    const int n = d[4] << 8 | d[5];
    for (int i = 0; i < n; ++i)
      if (std::memcmp(&d[12 + 16 * i], tag, 4) == 0) return 12 + 16 * i;
    return 0;
  };
  std::mt19937 rng(7);
  struct Row {
    const char* what;
    std::vector<unsigned char> bytes;
  };
  std::vector<Row> rows;
  rows.push_back({"empty", {}});
  rows.push_back({"header only", std::vector<unsigned char>(good.begin(), good.begin() + 12)});
  rows.push_back({"truncated to half",
                  std::vector<unsigned char>(good.begin(), good.begin() + good.size() / 2)});
  {
    std::vector<unsigned char> r(4096);
    for (auto& c : r) c = static_cast<unsigned char>(rng());
    rows.push_back({"random bytes", r});
    r[0] = 0, r[1] = 1, r[2] = 0, r[3] = 0;
    rows.push_back({"random bytes behind a TrueType tag", r});
  }
  {
    auto d = good;
    u32(d, record(d, "glyf") + 8, 0x7ffffff0u);  // offset far past the end
    rows.push_back({"glyf offset past the end", d});
  }
  {
    auto d = good;
    u32(d, record(d, "cmap") + 12, 0xfffffff0u);  // length that wraps
    rows.push_back({"cmap length past the end", d});
  }
  {
    auto d = good;
    std::memcpy(&d[record(d, "loca")], "xxxx", 4);
    rows.push_back({"no loca table", d});
  }
  {
    auto d = good;
    const size_t hhea = (d[record(d, "hhea") + 8] << 24) | (d[record(d, "hhea") + 9] << 16) |
                        (d[record(d, "hhea") + 10] << 8) | d[record(d, "hhea") + 11];
    d[hhea + 6] = d[hhea + 4], d[hhea + 7] = d[hhea + 5];  // descender = ascender
    rows.push_back({"ascender equals descender", d});
  }
  {
    auto d = good;
    d[4] = 0xff, d[5] = 0xff;  // 65535 tables: the directory runs past the file
    rows.push_back({"table count past the end", d});
  }
  {
    auto d = good;
    const size_t rec = record(d, "loca");
    const size_t loca = (d[rec + 8] << 24) | (d[rec + 9] << 16) | (d[rec + 10] << 8) | d[rec + 11];
    for (int i = 0; i < 8; ++i) d[loca + 8 + i] = 0xff;  // entries beyond glyf
    rows.push_back({"loca entries beyond glyf", d});
  }

  for (const Row& row : rows) {
    Recorder rec;
    StashPtr s = MakeStash(&rec, 256);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->AddFontMemory("x", MallocCopy(row.bytes), static_cast<int>(row.bytes.size())), -1)
        << row.what;
    EXPECT_EQ(s->FontCount(), 0) << row.what;
  }
  Recorder rec;
  StashPtr s = MakeStash(&rec, 256);
  EXPECT_EQ(s->AddFontMemory("x", MallocCopy(good), static_cast<int>(good.size())), 0);
}

// A glyph whose loca entries run backwards has no length, but stb_truetype reads an outline at
// its start: no bound covers it, so it is not drawn (the missing glyph stands in).
TEST(TextStashFonts, AGlyphWhoseLocaEntriesRunBackwardsIsRefused) {
  std::vector<unsigned char> d = ReadFile(kGothic);
  ASSERT_GT(d.size(), 1000u) << "run scripts/install_fonts";
  const size_t size = d.size();
  d.resize(size + kSfntPadding);
  SfntLimits limits;
  ASSERT_TRUE(CheckSfnt(d.data(), size, &limits));
  // The first glyph with an outline, and the loca entry that ends it.
  auto entry = [&](uint32_t i) -> uint32_t {
    const unsigned char* p = d.data() + limits.loca;
    return limits.locaFormat == 0
               ? 2u * (p[2 * i] << 8 | p[2 * i + 1])
               : uint32_t(p[4 * i]) << 24 | p[4 * i + 1] << 16 | p[4 * i + 2] << 8 | p[4 * i + 3];
  };
  uint32_t g = 1;
  while (g < limits.numGlyphs && entry(g + 1) <= entry(g)) ++g;
  ASSERT_LT(g, limits.numGlyphs);
  ASSERT_TRUE(SfntGlyphSafe(d.data(), limits, static_cast<int>(g)));
  const uint32_t backwards = entry(g) - 2;  // an end before the start
  unsigned char* end = d.data() + limits.loca + (limits.locaFormat == 0 ? 2 : 4) * (g + 1);
  if (limits.locaFormat == 0) {
    end[0] = static_cast<unsigned char>(backwards / 2 >> 8), end[1] = backwards / 2 & 0xFF;
  } else {
    end[0] = backwards >> 24, end[1] = backwards >> 16 & 0xFF, end[2] = backwards >> 8 & 0xFF,
    end[3] = backwards & 0xFF;
  }
  ASSERT_TRUE(CheckSfnt(d.data(), size, &limits));
  EXPECT_FALSE(SfntGlyphSafe(d.data(), limits, static_cast<int>(g)));
}

// stb_truetype stores a component's transformed coordinates in 16 bits: a component whose
// outline would leave that range once placed is refused, while its own outline still draws.
TEST(TextStashFonts, ACompositeGlyphPlacedPastTheCoordinateRangeIsRefused) {
  std::vector<unsigned char> d = ReadFile("./Common/Fonts/Roboto-Bold.ttf");
  ASSERT_GT(d.size(), 1000u) << "run scripts/install_fonts";
  const size_t size = d.size();
  d.resize(size + kSfntPadding);
  SfntLimits limits;
  ASSERT_TRUE(CheckSfnt(d.data(), size, &limits));
  auto u16 = [&](size_t at) { return static_cast<unsigned>(d[at] << 8 | d[at + 1]); };
  auto glyphAt = [&](uint32_t g) -> size_t {
    return limits.glyf + (limits.locaFormat == 0
                              ? 2u * u16(limits.loca + 2 * g)
                              : (u16(limits.loca + 4 * g) << 16 | u16(limits.loca + 4 * g + 2)));
  };
  // A composite glyph whose first component is a simple glyph that stores its first x in two
  // bytes: that x becomes 32767, the edge of the range.
  for (uint32_t g = 0; g < limits.numGlyphs; ++g) {
    const size_t composite = glyphAt(g);
    if (!(d[composite] & 0x80) || !SfntGlyphSafe(d.data(), limits, static_cast<int>(g))) continue;
    const uint32_t part = u16(composite + 12);
    const size_t simple = glyphAt(part);
    const int contours = static_cast<int16_t>(u16(simple));
    if (contours <= 0) continue;
    const int points = static_cast<int>(u16(simple + 10 + 2 * (contours - 1))) + 1;
    size_t at = simple + 10 + 2 * contours;
    at += 2 + u16(at);
    const unsigned char first = d[at];
    if (first & (2 | 16)) continue;
    for (int i = 0; i < points;) {  // past the flags
      const unsigned char f = d[at++];
      i += (f & 8) ? 1 + d[at++] : 1;
    }
    d[at] = 0x7F, d[at + 1] = 0xFF;
    EXPECT_TRUE(SfntGlyphSafe(d.data(), limits, static_cast<int>(part)));
    EXPECT_FALSE(SfntGlyphSafe(d.data(), limits, static_cast<int>(g)));
    return;
  }
  FAIL() << "no composite glyph with a two-byte first x in its first component";
}

// Randomly damaged copies of real fonts either load or fail; what loads draws without reading
// outside its data (ASan builds check every read).
TEST(TextStashFonts, DamagedFontsLoadOrFailButNeverCrash) {
  struct Row {
    const char* path;
    size_t damagedSpan;  // where the damage lands: the tables stb_truetype parses lie up front
  } const rows[] = {{"./Common/Fonts/Roboto-Bold.ttf", 0},
                    {kGothic, 220000},
                    {kGothic, 0},
                    {"./Common/Fonts/entypo.ttf", 0}};
  std::mt19937 rng(99);
  for (const Row& row : rows) {
    const std::vector<unsigned char> good = ReadFile(row.path);
    ASSERT_GT(good.size(), 1000u) << row.path;
    const size_t span = row.damagedSpan ? row.damagedSpan : good.size();
    int loaded = 0;
    for (int i = 0; i < 150; ++i) {
      std::vector<unsigned char> d = good;
      for (int k = 0; k < 24; ++k) d[rng() % span] = static_cast<unsigned char>(rng());
      Recorder rec;
      StashPtr s = MakeStash(&rec, 512);
      if (s->AddFontMemory("x", MallocCopy(d), static_cast<int>(d.size())) != 0) continue;
      ++loaded;
      s->state.size = 30;
      s->DrawText(10, 10, "AVWfi\xEA\xB0\x80\xED\x95\x9C\xEA\xB8\x80 Tog");
      float b[4];
      s->TextBounds(10, 10, "To\xEB\x82\x98", nullptr, b);
    }
    EXPECT_GT(loaded, 0) << row.path;  // the damage does not simply refuse every copy
  }
}

TEST(TextStashFonts, PathsOfTooManyUnitsOrMissingFilesGiveMinusOne) {
  Recorder rec;
  StashPtr s = MakeStash(&rec, 256);
  EXPECT_EQ(s->AddFontFile("x", ""), -1);
  EXPECT_EQ(s->AddFontFile("x", (std::string("./") + std::string(300, 'a')).c_str()), -1);
  EXPECT_EQ(s->AddFontFile("x", "./Common/Fonts/none.ttf"), -1);
  EXPECT_EQ(s->FontCount(), 0);
}

// Every file of the font list is installed and loads, text and icon fonts alike, and the
// checks pass every one of its glyphs.
TEST(TextStashFonts, EveryFontOfTheListLoadsWithAllItsGlyphs) {
  for (int i = 0; i < FONT_LIST_COUNT; ++i) {
    Recorder rec;
    StashPtr s = MakeStash(&rec, 512);
    EXPECT_EQ(s->AddFontFile(FontListName(i), FontListPath(i)), 0) << FontListPath(i);
    std::vector<unsigned char> data = ReadFile(FontListPath(i));
    const size_t size = data.size();
    data.resize(size + kSfntPadding);
    SfntLimits limits;
    ASSERT_TRUE(CheckSfnt(data.data(), size, &limits)) << FontListPath(i);
    int refused = 0;
    for (uint32_t g = 0; g < limits.numGlyphs; ++g)
      refused += SfntGlyphSafe(data.data(), limits, static_cast<int>(g)) ? 0 : 1;
    EXPECT_EQ(refused, 0) << FontListPath(i);
    if (i == FONT_RobotoBold) {
      EXPECT_TRUE(limits.gposUsable);  // its kerning lives in GPOS only
    }
  }
  EXPECT_EQ(FontListPath(FONT_LIST_COUNT), nullptr);
}

}  // namespace
