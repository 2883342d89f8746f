// Glyph atlas and text layout over stb_truetype. stb_truetype allocates from the context's
// 64000-byte scratch arena; a request that does not fit falls back to the heap, so big glyphs
// rasterise instead of writing through a null block.
#include "text_stash.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "sfnt_check.h"
#include "win32.h"

namespace {

// The user argument is the font's userdata, which AddFontMemory sets to the owning stash. Without
// one the request goes to the plain heap, and StashFree makes the same choice, so a block returns
// to where it came from.
void* StashAlloc(size_t size, void* user) {
  return user ? static_cast<TextStash*>(user)->ArenaAlloc(size) : std::malloc(size);
}
void StashFree(void* ptr, void* user) {
  if (user) {
    static_cast<TextStash*>(user)->ArenaFree(ptr);
  } else {
    std::free(ptr);
  }
}

}  // namespace

#define STBTT_STATIC
// Both macros have to be defined before the include below, because stb_truetype otherwise picks
// plain malloc and free. They belong together: an arena block handed to free would corrupt the
// heap.
#define STBTT_malloc(x, u) StashAlloc(x, u)
#define STBTT_free(x, u) StashFree(x, u)
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

// One loaded font with its glyph cache. The font member points into data, so the block must not
// move once stbtt_InitFont has run. The destructor frees data, so a font is held through
// unique_ptr and not copied.
struct StashFont {
  char name[64] = {};
  stbtt_fontinfo font = {};
  unsigned char* data = nullptr;  // malloc'ed, owned
  int dataSize = 0;
  float ascender = 0, descender = 0, lineh = 0;
  int unitsHeight = 1;  // A - D of hhea, never 0
  // Cached glyphs of this font at all sizes. They refer to each other by index and not by pointer,
  // because the vector moves its elements when it grows.
  std::vector<StashGlyph> glyphs;
  // Head of each hash chain as an index into glyphs, -1 for an empty bucket. It has no initialiser
  // here; AddFontMemory fills it before the first lookup.
  int lut[256];
  SfntLimits limits;
  ~StashFont() { std::free(data); }
};

namespace {

// Must stay a power of two, since GetGlyph masks with kHashSize - 1, and must not exceed the
// length of StashFont::lut.
constexpr int kHashSize = 256;
// Empty texels on each side of a glyph bitmap. GetQuad draws the inner one of the two along with
// the glyph and leaves the outer one undrawn.
constexpr int kGlyphPadding = 2;

// Mixes the higher bits down into the lower ones, because the caller keeps only the low eight. The
// arithmetic is unsigned, so overflow wraps and is well defined.
unsigned int HashInt(unsigned int a) {
  a += ~(a << 15);
  a ^= (a >> 10);
  a += (a << 3);
  a ^= (a >> 6);
  a += ~(a << 11);
  a ^= (a >> 16);
  return a;
}

// False for NaN as well, since both comparisons fail.
bool FitsInt16(float v) { return v >= -32768.0f && v <= 32767.0f; }

// Converting an out-of-range float to an integer is undefined in C++, so the ends are clamped
// first: 40000 gives 32767. Values in range lose their fraction, 12.9 becoming 12.
int16_t SaturateInt16(float v) {
  // NaN is the one value that differs from itself.
  if (!(v == v)) return 0;
  if (v <= -32768.0f) return -32768;
  if (v >= 32767.0f) return 32767;
  return static_cast<int16_t>(v);
}

// Hoehrmann's table-driven UTF-8 automaton: 256 byte classes, then the transitions.
// clang-format off
const unsigned char kUtf8d[] = {
    // byte classes
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9,
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
    8, 8, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    10, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 3, 3, 11, 6, 6, 6, 5, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
    // transitions, rows of 12 per state
    0, 12, 24, 36, 60, 96, 84, 12, 12, 12, 48, 72, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
    12, 0, 12, 12, 12, 12, 12, 0, 12, 0, 12, 12, 12, 24, 12, 12, 12, 12, 12, 24, 12, 24, 12, 12,
    12, 12, 12, 12, 12, 12, 12, 24, 12, 12, 12, 12, 12, 24, 12, 12, 12, 12, 12, 12, 12, 24, 12, 12,
    12, 12, 12, 12, 12, 12, 12, 36, 12, 36, 12, 12, 12, 36, 12, 12, 12, 12, 12, 36, 12, 36, 12, 12,
    12, 36, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
};
// clang-format on

}  // namespace

// Feeds one byte. The result is zero once *codep holds a complete character, and callers skip to
// the next byte while it is non-zero. A continuation byte appends its low six bits: with *codep at
// 0x03, the byte 0xA9 gives 0x03 << 6 | 0x29 = 0xE9. Both state and code point must survive
// between the bytes of a character.
uint32_t DecodeUtf8(uint32_t* state, uint32_t* codep, unsigned char byte) {
  const uint32_t type = kUtf8d[byte];
  *codep = (*state != kUtf8Accept) ? (byte & 0x3fu) | (*codep << 6) : (0xffu >> type) & byte;
  *state = kUtf8d[256 + *state + type];
  return *state;
}

// Sizes are kept in tenths of a pixel, so 12.34 becomes 123 and sizes that agree to one decimal
// share cached glyphs. NaN and infinity give 0, which GetGlyph refuses; large finite sizes
// saturate at 32767.
int16_t StashSize10(float size) {
  const float s = size * 10.0f;
  if (!std::isfinite(s)) return 0;
  return SaturateInt16(s);
}

// ---------------------------------------------------------------------------------------------
// Creation and deletion

TextStash* TextStash::Create(const TextStashParams& params) {
  TextStash* s = new (std::nothrow) TextStash();
  if (!s) return nullptr;
  // Stored before the first failure exit, because Delete reads params_.destroy. That callback
  // therefore also runs when params.create returned 0 or was not reached.
  s->params_ = params;
  // The upper limit matches the 16-bit coordinates in the skyline nodes and glyph records, and the
  // range SkylineAtlas clamps to.
  if (params.width < 1 || params.height < 1 || params.width > 32767 || params.height > 32767) {
    Delete(s);
    return nullptr;
  }
  s->arena_.reset(new (std::nothrow) unsigned char[kArenaSize]);
  if (!s->arena_ ||
      (params.create && params.create(params.user, params.width, params.height) == 0)) {
    Delete(s);
    return nullptr;
  }
  s->atlas_ = SkylineAtlas(params.width, params.height);
  s->fonts_.reserve(4);
  // Factors that turn texel positions into texture coordinates from 0 to 1 in GetQuad.
  s->itw_ = 1.0f / static_cast<float>(params.width);
  s->ith_ = 1.0f / static_cast<float>(params.height);
  const size_t bytes = static_cast<size_t>(params.width) * static_cast<size_t>(params.height);
  s->image_.reset(new (std::nothrow) unsigned char[bytes]);
  if (!s->image_) {
    Delete(s);
    return nullptr;
  }
  std::memset(s->image_.get(), 0, bytes);
  // An empty dirty rectangle is stored inverted, minimum at the atlas size and maximum at 0. The
  // first GrowDirty then takes over its argument unchanged: a 512 x 512 atlas goes from 512, 512,
  // 0, 0 to 0, 0, 2, 2 when the white block is added.
  s->dirty_[0] = params.width;
  s->dirty_[1] = params.height;
  s->dirty_[2] = 0;
  s->dirty_[3] = 0;
  // Needs the packer, the cleared image and the empty dirty rectangle, so it comes after all
  // three.
  s->ReserveWhiteBlock();
  s->state = TextStashState();
  return s;
}

// Accepts null. The destroy callback runs while the stash still exists, and the members are
// released afterwards.
void TextStash::Delete(TextStash* stash) {
  if (!stash) return;
  if (stash->params_.destroy) stash->params_.destroy(stash->params_.user);
  delete stash;
}

TextStash::~TextStash() = default;

// Fills a 2 x 2 block with full coverage. It is called right after the packer was emptied, so the
// block lands at (0, 0) each time. An atlas less than 2 texels wide or high goes without it.
void TextStash::ReserveWhiteBlock() {
  int x, y;
  if (!atlas_.AddRect(2, 2, &x, &y)) return;
  const int w = params_.width;
  image_[y * w + x] = 255;
  image_[y * w + x + 1] = 255;
  image_[(y + 1) * w + x] = 255;
  image_[(y + 1) * w + x + 1] = 255;
  GrowDirty(x, y, x + 2, y + 2);
}

void TextStash::GrowDirty(int x0, int y0, int x1, int y1) {
  dirty_[0] = std::min(dirty_[0], x0);
  dirty_[1] = std::min(dirty_[1], y0);
  dirty_[2] = std::max(dirty_[2], x1);
  dirty_[3] = std::max(dirty_[3], y1);
}

// ---------------------------------------------------------------------------------------------
// Scratch arena

void* TextStash::ArenaAlloc(size_t size) {
  // Rounds up to a multiple of 16, so consecutive blocks keep the alignment of the arena's start:
  // 20 becomes 32.
  size = (size + 0xf) & ~static_cast<size_t>(0xf);
  if (size <= static_cast<size_t>(kArenaSize - arenaFill_)) {
    unsigned char* p = arena_.get() + arenaFill_;
    arenaFill_ += static_cast<int>(size);
    return p;
  }
  return std::malloc(size);
}

// Tells arena blocks from heap blocks by address. Null lies outside the arena and reaches free,
// which ignores it.
void TextStash::ArenaFree(void* ptr) {
  const unsigned char* p = static_cast<const unsigned char*>(ptr);
  if (p >= arena_.get() && p < arena_.get() + kArenaSize) return;  // reclaimed by the next reset
  std::free(ptr);
}

// ---------------------------------------------------------------------------------------------
// Fonts

int TextStash::AddFontFile(const char* name, const char* path) {
  if (!path || !*path) return -1;
  WCHAR wpath[260];
  // The length -1 makes the count include the terminator. Zero means the path was invalid or too
  // long for the buffer.
  const int n = MultiByteToWideChar(CP_UTF8, 0, path, -1, wpath, 260);
  if (n <= 0 || n >= 260) return -1;
  WCHAR wmode[8];
  if (MultiByteToWideChar(CP_UTF8, 0, "rb", -1, wmode, 8) <= 0) return -1;
  FILE* fp = _wfopen(wpath, wmode);
  if (!fp) return -1;
  // Stays -1 when seeking to the end fails, so the size test below catches that case as well as an
  // empty file.
  long size = -1;
  if (std::fseek(fp, 0, SEEK_END) == 0) size = std::ftell(fp);
  if (size <= 0 || size > 0x7fffffffL || std::fseek(fp, 0, SEEK_SET) != 0) {
    std::fclose(fp);
    return -1;
  }
  unsigned char* data = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
  if (!data) {
    std::fclose(fp);
    return -1;
  }
  const size_t got = std::fread(data, 1, static_cast<size_t>(size), fp);
  std::fclose(fp);
  if (got != static_cast<size_t>(size)) {
    std::free(data);
    return -1;
  }
  // Ownership of data passes on here, also when the call fails, so nothing is freed after it.
  return AddFontMemory(name, data, static_cast<int>(size));
}

// Takes over data, which must come from malloc because it is resized with realloc and released
// with free. Returns the font's index in fonts_, or -1 with the data freed.
int TextStash::AddFontMemory(const char* name, unsigned char* data, int size) {
  std::unique_ptr<StashFont> f(new (std::nothrow) StashFont());
  if (!f) {
    std::free(data);
    return -1;
  }
  // From here on each early return frees the block through the StashFont destructor.
  f->data = data;
  f->dataSize = size;
  if (!data || size <= 0) return -1;
  // Zero padding keeps reads through 16-bit offsets near the end inside the block.
  unsigned char* padded =
      static_cast<unsigned char*>(std::realloc(data, static_cast<size_t>(size) + kSfntPadding));
  // A failed realloc leaves the old block valid and f->data still points to it, so the destructor
  // frees the right one.
  if (!padded) return -1;
  f->data = padded;
  std::memset(padded + size, 0, kSfntPadding);
  if (name) {
    // The copy stops one short of the array, whose last byte is still zero from its initialiser.
    // Longer names are cut to 63 bytes and stay terminated.
    std::strncpy(f->name, name, sizeof(f->name) - 1);
  }
  std::fill(std::begin(f->lut), std::end(f->lut), -1);
  f->glyphs.reserve(256);

  // stb_truetype trusts every offset in the file: check them first.
  if (!CheckSfnt(f->data, static_cast<size_t>(size), &f->limits)) return -1;
  arenaFill_ = 0;
  // Routes what stb_truetype allocates for this font into this stash's arena, through StashAlloc
  // and StashFree.
  f->font.userdata = this;
  if (!stbtt_InitFont(&f->font, f->data, 0)) return -1;
  f->font.userdata = this;
  if (!f->limits.gposUsable) f->font.gpos = 0;  // kerning falls back to the kern table

  int ascent, descent, lineGap;
  stbtt_GetFontVMetrics(&f->font, &ascent, &descent, &lineGap);
  const int fh = ascent - descent;
  if (fh <= 0) return -1;  // every normalised metric divides by it
  f->unitsHeight = fh;
  // Metrics are stored as fractions of the ascender-to-descender height. With ascent 1500, descent
  // -500 and line gap 200, fh is 2000, giving ascender 0.75, descender -0.25 and lineh 1.1. A font
  // size in pixels therefore spans ascender to descender.
  f->ascender = static_cast<float>(ascent) / fh;
  f->descender = static_cast<float>(descent) / fh;
  f->lineh = static_cast<float>(fh + lineGap) / fh;
  fonts_.push_back(std::move(f));
  return static_cast<int>(fonts_.size()) - 1;
}

// Null for an index out of range, including a negative one. Layout methods then return without
// drawing or measuring.
StashFont* TextStash::UsableFont(int index) {
  if (index < 0 || index >= static_cast<int>(fonts_.size())) return nullptr;
  StashFont* f = fonts_[static_cast<size_t>(index)].get();
  return f->data ? f : nullptr;
}

int TextStash::GlyphCount(int font) const {
  if (font < 0 || font >= static_cast<int>(fonts_.size())) return 0;
  return static_cast<int>(fonts_[static_cast<size_t>(font)]->glyphs.size());
}

// ---------------------------------------------------------------------------------------------
// Glyphs

void TextStash::ResetAtlas() {
  // Must come first: vertices still queued refer to texels that are about to be erased, so they
  // are drawn with the old atlas. The draw callback can thus run in the middle of a string.
  Flush();
  atlas_.Reset();
  std::memset(image_.get(), 0,
              static_cast<size_t>(params_.width) * static_cast<size_t>(params_.height));
  // Cached records of every font point at positions that no longer hold their glyphs. Clearing
  // them also invalidates any StashGlyph pointer obtained earlier.
  for (auto& f : fonts_) {
    f->glyphs.clear();
    std::fill(std::begin(f->lut), std::end(f->lut), -1);
  }
  // The cleared image is not marked for upload as a whole. Each glyph placed later marks its full
  // rectangle, padding included, and so replaces the old texels there.
  dirty_[0] = params_.width;
  dirty_[1] = params_.height;
  dirty_[2] = 0;
  dirty_[3] = 0;
  ReserveWhiteBlock();
  ++resets_;
  // Tells GetGlyph that no glyph has been placed since the reset, so another one would gain
  // nothing.
  freshAtlas_ = true;
}

// Finds a glyph in the cache or rasterises and caches it. The pointer holds only until the next
// call, which may grow the vector or reset the atlas. Null means that nothing can be drawn for
// this character.
StashGlyph* TextStash::GetGlyph(StashFont* font, uint32_t codepoint, int16_t size10) {
  // Refuses sizes below 0.2 pixels, zero and negative ones, so the scale computed below is
  // positive.
  if (size10 < 2) return nullptr;
  // Releases the scratch blocks of the previous glyph at once; none of them is needed after its
  // bitmap is made.
  arenaFill_ = 0;
  // Only the code point is hashed, so all sizes of a character share one chain and the loop has to
  // compare size10 too.
  const int h = static_cast<int>(HashInt(codepoint) & (kHashSize - 1));
  for (int i = font->lut[h]; i != -1; i = font->glyphs[static_cast<size_t>(i)].next) {
    StashGlyph& g = font->glyphs[static_cast<size_t>(i)];
    if (g.codepoint == codepoint && g.size10 == size10) return &g;
  }

  int g = stbtt_FindGlyphIndex(&font->font, static_cast<int>(codepoint));
  // Glyph 0, the font's missing-glyph shape, stands in for an outline that fails the check. It has
  // to pass the check itself, hence the second test. The record is still cached under the
  // requested code point.
  if (!SfntGlyphSafe(font->data, font->limits, g)) g = 0;
  if (!SfntGlyphSafe(font->data, font->limits, g)) return nullptr;
  const float size = size10 / 10.0f;
  const float scale = size / static_cast<float>(font->unitsHeight);
  int advance, lsb, x0, y0, x1, y1;
  stbtt_GetGlyphHMetrics(&font->font, g, &advance, &lsb);
  stbtt_GetGlyphBitmapBoxSubpixel(&font->font, g, scale, scale, 0.0f, 0.0f, &x0, &y0, &x1, &y1);
  // The box is in pixels relative to the pen, with y downwards. A box from (0, -9) to (7, 2) needs
  // 11 x 15 texels with padding.
  const long gw = static_cast<long>(x1) - x0 + kGlyphPadding * 2;
  const long gh = static_cast<long>(y1) - y0 + kGlyphPadding * 2;
  // An inverted box (a damaged font) or one larger than the atlas can never be placed.
  if (x1 < x0 || y1 < y0 || gw > params_.width || gh > params_.height || !FitsInt16(x0 - 2.0f) ||
      !FitsInt16(y0 - 2.0f))
    return nullptr;

  int px, py;
  if (!atlas_.AddRect(static_cast<int>(gw), static_cast<int>(gh), &px, &py)) {
    // Prevents a reset on each lookup of a glyph that cannot fit even an empty atlas. One exactly
    // as large as the atlas passes the size test above but finds the white block in its way.
    if (freshAtlas_) return nullptr;
    // Drops the glyphs of all fonts, the current one included, which is why font->lut[h] is read
    // again further down and no index is kept from before.
    ResetAtlas();
    if (!atlas_.AddRect(static_cast<int>(gw), static_cast<int>(gh), &px, &py)) return nullptr;
  }
  freshAtlas_ = false;

  StashGlyph glyph;
  glyph.codepoint = codepoint;
  glyph.index = g;
  glyph.size10 = size10;
  glyph.x0 = static_cast<int16_t>(px);
  glyph.y0 = static_cast<int16_t>(py);
  glyph.x1 = static_cast<int16_t>(px + gw);
  glyph.y1 = static_cast<int16_t>(py + gh);
  // Advance in tenths of a pixel, so GetQuad rounds it only once, when the pen moves.
  glyph.xadv = SaturateInt16(scale * static_cast<float>(advance) * 10.0f);
  glyph.xoff = static_cast<int16_t>(x0 - kGlyphPadding);
  glyph.yoff = static_cast<int16_t>(y0 - kGlyphPadding);
  // The new glyph becomes the head of its chain and links to the former head, or to -1 in an empty
  // bucket.
  glyph.next = font->lut[h];
  font->glyphs.push_back(glyph);
  font->lut[h] = static_cast<int>(font->glyphs.size()) - 1;

  const int w = params_.width;
  // The bitmap starts inside the padding, and the stride is the atlas width, so stb_truetype
  // writes straight into the atlas image.
  unsigned char* dst = &image_[static_cast<size_t>(py + kGlyphPadding) * w + px + kGlyphPadding];
  stbtt_MakeGlyphBitmapSubpixel(&font->font, dst, static_cast<int>(gw) - kGlyphPadding * 2,
                                static_cast<int>(gh) - kGlyphPadding * 2, w, scale, scale, 0.0f,
                                0.0f, g);
  // The outer ring stays empty so linear filtering never bleeds a neighbour in.
  for (int y = py; y < py + gh; ++y) {
    image_[static_cast<size_t>(y) * w + px] = 0;
    image_[static_cast<size_t>(y) * w + px + gw - 1] = 0;
  }
  for (int x = px; x < px + gw; ++x) {
    image_[static_cast<size_t>(py) * w + x] = 0;
    image_[static_cast<size_t>(py + gh - 1) * w + x] = 0;
  }
  GrowDirty(px, py, static_cast<int>(px + gw), static_cast<int>(py + gh));
  return &font->glyphs.back();
}

// Builds the quad for one glyph and moves *x past it; *y is only read. Kerning is applied before
// the quad is placed and the advance after it, both in whole pixels.
void TextStash::GetQuad(StashFont* font, int prevGlyphIndex, const StashGlyph* glyph, float scale,
                        float* x, float* y, GlyphQuad* q) {
  // -1 means there is no glyph to kern against: the start of a text or a character that had none.
  if (prevGlyphIndex != -1) {
    const float adv =
        static_cast<float>(stbtt_GetGlyphKernAdvance(&font->font, prevGlyphIndex, glyph->index)) *
        scale;
    *x += static_cast<float>(static_cast<int>(adv + 0.5f));
  }
  // The quad is inset by one texel on each side of the packed rectangle. A rectangle from 10 to 20
  // is drawn from 11 to 19, which keeps one empty texel around the glyph for smooth edges.
  const float xoff = static_cast<float>(glyph->xoff + 1);
  const float yoff = static_cast<float>(glyph->yoff + 1);
  const float x0 = static_cast<float>(glyph->x0 + 1);
  const float y0 = static_cast<float>(glyph->y0 + 1);
  const float x1 = static_cast<float>(glyph->x1 - 1);
  const float y1 = static_cast<float>(glyph->y1 - 1);
  const float rx = std::trunc(*x + xoff);
  // Glyph offsets count downwards while layout y grows upwards, hence the subtraction. q->y0 is
  // the upper edge and the larger value, q->y1 the lower edge.
  const float ry = std::trunc(*y - yoff);
  q->x0 = rx;
  q->y0 = ry;
  q->x1 = rx + x1 - x0;
  q->y1 = ry - y1 + y0;
  q->s0 = x0 * itw_;
  q->t0 = y0 * ith_;
  q->s1 = x1 * itw_;
  q->t1 = y1 * ith_;
  *x += std::trunc(glyph->xadv / 10.0f + 0.5f);
}

// ---------------------------------------------------------------------------------------------
// Layout

float TextStash::VerticalOffset(const StashFont* font, int align, int16_t size10) const {
  // Gives the distance from the requested y to the baseline. At size 20 with ascender 0.75 and
  // descender -0.25, top gives -15, middle -5 and bottom 5. If several flags are set, the first
  // one tested wins.
  const float size = size10 / 10.0f;
  if (align & ALIGN_TOP) return -font->ascender * size;
  if (align & ALIGN_MIDDLE) return -(font->ascender + font->descender) / 2.0f * size;
  if (align & ALIGN_BASELINE) return 0.0f;
  if (align & ALIGN_BOTTOM) return -font->descender * size;
  return 0.0f;
}

// Does no bounds check; the caller makes room first, as DrawText does for six vertices.
void TextStash::PushVertex(float x, float y, float s, float t, unsigned int c) {
  verts_[nverts_ * 2] = x;
  verts_[nverts_ * 2 + 1] = y;
  tcoords_[nverts_ * 2] = s;
  tcoords_[nverts_ * 2 + 1] = t;
  colors_[nverts_] = c;
  ++nverts_;
}

void TextStash::Flush() {
  // The texture goes first, because queued vertices may use glyphs rasterised since the last
  // upload. An inverted, empty rectangle fails this test and skips the upload.
  if (dirty_[0] < dirty_[2] && dirty_[1] < dirty_[3]) {
    if (params_.update) params_.update(params_.user, dirty_, image_.get());
    ++uploads_;
    uploadedTexels_ += static_cast<long long>(dirty_[2] - dirty_[0]) * (dirty_[3] - dirty_[1]);
    dirty_[0] = params_.width;
    dirty_[1] = params_.height;
    dirty_[2] = 0;
    dirty_[3] = 0;
  }
  if (nverts_ > 0) {
    if (params_.draw) params_.draw(params_.user, verts_, tcoords_, colors_, nverts_);
    nverts_ = 0;
  }
}

// Draws with the current state and returns the pen x after the last character, or x unchanged when
// the font or string is missing.
float TextStash::DrawText(float x, float y, const char* str) {
  StashFont* font = UsableFont(state.font);
  if (!font || !str) return x;
  const int16_t isize = StashSize10(state.size);
  const float scale = (isize / 10.0f) / static_cast<float>(font->unitsHeight);
  if (state.align & ALIGN_LEFT) {
  } else if (state.align & ALIGN_RIGHT) {
    // Measuring also caches the glyphs, so an atlas reset caused by this text tends to happen
    // before its first vertex is queued.
    x -= TextBounds(x, y, str, nullptr, nullptr);
  } else if (state.align & ALIGN_CENTER) {
    x -= TextBounds(x, y, str, nullptr, nullptr) * 0.5f;
  }
  y += VerticalOffset(font, state.align, isize);

  uint32_t utf8state = 0, codepoint = 0;
  int prevGlyphIndex = -1;
  GlyphQuad q;
  for (; *str; ++str) {
    if (DecodeUtf8(&utf8state, &codepoint, static_cast<unsigned char>(*str))) continue;
    const StashGlyph* glyph = GetGlyph(font, codepoint, isize);
    if (glyph) {
      GetQuad(font, prevGlyphIndex, glyph, scale, &x, &y, &q);
      // Checked before the six pushes, so a quad is not split across two draw calls.
      if (nverts_ + 6 > kMaxVertices) Flush();
      // Two triangles share the diagonal from (x0, y0) to (x1, y1).
      PushVertex(q.x0, q.y0, q.s0, q.t0, state.color);
      PushVertex(q.x1, q.y1, q.s1, q.t1, state.color);
      PushVertex(q.x1, q.y0, q.s1, q.t0, state.color);
      PushVertex(q.x0, q.y0, q.s0, q.t0, state.color);
      PushVertex(q.x0, q.y1, q.s0, q.t1, state.color);
      PushVertex(q.x1, q.y1, q.s1, q.t1, state.color);
    }
    // A character without a glyph breaks the kerning pair, so its neighbours are not kerned across
    // it.
    prevGlyphIndex = glyph ? glyph->index : -1;
  }
  Flush();
  return x;
}

// Runs the same steps as DrawText without queuing vertices, and returns the advance width. bounds
// receives min x, min y, max x, max y, and is left untouched when the font or string is missing.
float TextStash::TextBounds(float x, float y, const char* str, const char* end, float* bounds) {
  StashFont* font = UsableFont(state.font);
  if (!font || !str) return 0.0f;
  const int16_t isize = StashSize10(state.size);
  const float scale = (isize / 10.0f) / static_cast<float>(font->unitsHeight);
  if (!end) end = str + std::strlen(str);
  y += VerticalOffset(font, state.align, isize);

  // Starting at the pen gives an empty text a box of zero size instead of an undefined one.
  float minx = x, maxx = x, miny = y, maxy = y;
  const float startx = x;
  uint32_t utf8state = 0, codepoint = 0;
  int prevGlyphIndex = -1;
  GlyphQuad q;
  for (; str != end; ++str) {
    if (DecodeUtf8(&utf8state, &codepoint, static_cast<unsigned char>(*str))) continue;
    const StashGlyph* glyph = GetGlyph(font, codepoint, isize);
    if (glyph) {
      GetQuad(font, prevGlyphIndex, glyph, scale, &x, &y, &q);
      minx = std::min(minx, q.x0);
      maxx = std::max(maxx, q.x1);
      // y1 is the lower edge of a quad, so it feeds the minimum.
      miny = std::min(miny, q.y1);
      maxy = std::max(maxy, q.y0);
    }
    prevGlyphIndex = glyph ? glyph->index : -1;
  }
  const float advance = x - startx;
  // The text was laid out from x as if left-aligned, so the box is shifted afterwards.
  // Right-aligned at x = 100 with an advance of 30, a box from 100 to 130 becomes 70 to 100.
  if (state.align & ALIGN_LEFT) {
  } else if (state.align & ALIGN_RIGHT) {
    minx -= advance;
    maxx -= advance;
  } else if (state.align & ALIGN_CENTER) {
    minx -= advance * 0.5f;
    maxx -= advance * 0.5f;
  }
  if (bounds) {
    bounds[0] = minx;
    bounds[1] = miny;
    bounds[2] = maxx;
    bounds[3] = maxy;
  }
  return advance;
}

// Prepares stepping through a text. Font, size and scale are copied into the iterator, so later
// changes to state do not affect it. The string is not copied and must outlive the iteration.
bool TextStash::TextIterInit(TextIter* iter, float x, float y, const char* str, const char* end) {
  *iter = TextIter();
  StashFont* font = UsableFont(state.font);
  if (!font || !str) return false;
  iter->font = state.font;
  iter->size10 = StashSize10(state.size);
  iter->scale = (iter->size10 / 10.0f) / static_cast<float>(font->unitsHeight);
  if (!end) end = str + std::strlen(str);
  if (state.align & ALIGN_LEFT) {
  } else if (state.align & ALIGN_RIGHT) {
    x -= TextBounds(x, y, str, end, nullptr);
  } else if (state.align & ALIGN_CENTER) {
    x -= TextBounds(x, y, str, end, nullptr) * 0.5f;
  }
  y += VerticalOffset(font, state.align, iter->size10);
  iter->x = iter->nextx = x;
  iter->y = iter->nexty = y;
  iter->str = iter->next = str;
  iter->end = end;
  iter->codepoint = 0;
  iter->prevGlyphIndex = -1;
  return true;
}

// Each call consumes the bytes of one character: str to next is its byte range, x its pen before
// kerning and nextx the pen after it. An incomplete sequence at the end still returns true, with
// the empty quad.
bool TextStash::TextIterNext(TextIter* iter, GlyphQuad* quad) {
  iter->str = iter->next;
  if (iter->str == iter->end) return false;
  StashFont* font = UsableFont(iter->font);
  // A character without a glyph gets an empty quad at its pen, never the previous one's.
  *quad = GlyphQuad{iter->nextx, iter->nexty, 0, 0, iter->nextx, iter->nexty, 0, 0};
  const char* str = iter->next;
  for (; str != iter->end; ++str) {
    if (DecodeUtf8(&iter->utf8state, &iter->codepoint, static_cast<unsigned char>(*str))) continue;
    // The break below skips the loop's increment, so the character's last byte is stepped over
    // here.
    ++str;
    iter->x = iter->nextx;
    iter->y = iter->nexty;
    const StashGlyph* glyph = font ? GetGlyph(font, iter->codepoint, iter->size10) : nullptr;
    if (glyph) {
      GetQuad(font, iter->prevGlyphIndex, glyph, iter->scale, &iter->nextx, &iter->nexty, quad);
    }
    iter->prevGlyphIndex = glyph ? glyph->index : -1;
    break;
  }
  iter->next = str;
  return true;
}

// Vertical extent of a line at y, independent of its text. Without a usable font the outputs stay
// as they were; either pointer may be null.
void TextStash::LineBounds(float y, float* miny, float* maxy) {
  StashFont* font = UsableFont(state.font);
  if (!font) return;
  const int16_t isize = StashSize10(state.size);
  y += VerticalOffset(font, state.align, isize);
  // y grows upwards: the line runs from its ascender down by the line height.
  const float top = y + font->ascender * isize / 10.0f;
  // With ascender 0.75, lineh 1.1, size 20 and the baseline at 100, the line runs from 115 down to
  // 93.
  if (maxy) *maxy = top;
  if (miny) *miny = top - font->lineh * isize / 10.0f;
}
