// The toolkit's text engine: a context that loads TrueType fonts, rasterises the glyphs a text
// needs into one single-channel atlas image, lays UTF-8 strings out into textured triangles and
// hands texture uploads and triangle batches to render callbacks. It makes no graphics calls.
//
// Layout is in pixels with y upwards (origin bottom left); the atlas image is row 0 first.
// When the atlas has no room for a glyph, the pending batch is flushed and the atlas, every
// glyph cache and the packer are cleared once; a glyph that does not fit an empty atlas is
// skipped. stb_truetype allocates from a 64000-byte scratch arena, and from the heap for a
// request that does not fit (big glyphs). Font files are checked before stb_truetype reads them.
//
// Threads: a context is not safe for concurrent use; all calls for one context come from one
// thread at a time, and the callbacks run on the calling thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "font_align.h"
#include "skyline_atlas.h"

struct TextStashParams {
  int width = 0;
  int height = 0;
  unsigned char flags = 2;  // 2: origin at the bottom left, the only layout implemented
  void* user = nullptr;
  int (*create)(void* user, int width, int height) = nullptr;  // 0 means failure
  // rect: x0, y0, x1, y1 with x1 and y1 exclusive; image: the whole atlas
  void (*update)(void* user, int* rect, const unsigned char* image) = nullptr;
  void (*draw)(void* user, const float* positions, const float* texcoords,
               const unsigned int* colours, int count) = nullptr;
  void (*destroy)(void* user) = nullptr;  // the "delete" callback
};

// What the owner writes before each operation; no operation changes it.
struct TextStashState {
  int font = 0;
  int align = ALIGN_LEFT | ALIGN_BASELINE;
  float size = 12.0f;
  unsigned int color = 0xFFFFFFFFu;  // R | G<<8 | B<<16 | A<<24
};

struct StashGlyph {
  uint32_t codepoint;
  int index;  // stb_truetype's glyph index; 0 is the missing-glyph shape
  int next;   // previous head of the same bucket, -1 at the end
  int16_t size10;
  int16_t x0, y0, x1, y1;  // rectangle in the atlas, 2-texel margin included
  int16_t xadv;            // tenths of a pixel
  int16_t xoff, yoff;      // top-left of the rectangle from the pen, y down, margin included
};

struct StashFont;

struct GlyphQuad {
  float x0, y0, s0, t0;
  float x1, y1, s1, t1;
};

struct TextIter {
  int font;
  int16_t size10;
  float scale;
  float x, y;          // pen at the current character
  float nextx, nexty;  // pen after it
  const char* str;     // the current character's first byte
  const char* next;    // the first byte after it
  const char* end;
  uint32_t codepoint;
  uint32_t utf8state;
  int prevGlyphIndex;
};

// UTF-8 decoding automaton: feeds one byte, returns the new state (0 accept, 12 reject, which
// it never leaves). *codep holds the code point once the state returns to 0.
uint32_t DecodeUtf8(uint32_t* state, uint32_t* codep, unsigned char byte);
constexpr uint32_t kUtf8Accept = 0;
constexpr uint32_t kUtf8Reject = 12;

// Size in tenths of a pixel, clamped into int16; NaN gives 0 (nothing is drawn).
int16_t StashSize10(float size);

class TextStash {
 public:
  static constexpr int kArenaSize = 64000;
  static constexpr int kMaxVertices = 1024;

  // A new context, or null (the destroy callback still runs on a partial context).
  static TextStash* Create(const TextStashParams& params);
  static void Delete(TextStash* stash);  // null is ignored

  // Font index, or -1. AddFontMemory takes ownership of data (malloc'ed) whatever it returns.
  int AddFontFile(const char* name, const char* path);
  int AddFontMemory(const char* name, unsigned char* data, int size);

  float DrawText(float x, float y, const char* text);
  float TextBounds(float x, float y, const char* text, const char* end, float* bounds);
  bool TextIterInit(TextIter* iter, float x, float y, const char* text, const char* end);
  bool TextIterNext(TextIter* iter, GlyphQuad* quad);
  void LineBounds(float y, float* miny, float* maxy);

  // Glyph of a code point at a size, rasterised on first use; null when there is none.
  StashGlyph* GetGlyph(StashFont* font, uint32_t codepoint, int16_t size10);
  void GetQuad(StashFont* font, int prevGlyphIndex, const StashGlyph* glyph, float scale, float* x,
               float* y, GlyphQuad* quad);

  // Uploads the dirty rectangle, then draws the batched vertices.
  void Flush();

  TextStashState state;

  // Read-only views for the owner and for tests.
  int FontCount() const { return static_cast<int>(fonts_.size()); }
  const unsigned char* Image() const { return image_.get(); }
  int Width() const { return params_.width; }
  int Height() const { return params_.height; }
  int GlyphCount(int font) const;  // cached glyphs of a font, 0 for a bad index
  int ResetCount() const { return resets_; }
  int UploadCount() const { return uploads_; }
  long long UploadedTexels() const { return uploadedTexels_; }

  // stb_truetype's allocation hooks; the user data is the context.
  void* ArenaAlloc(size_t size);
  void ArenaFree(void* ptr);

  ~TextStash();

 private:
  TextStash() = default;
  StashFont* UsableFont(int index);
  float VerticalOffset(const StashFont* font, int align, int16_t size10) const;
  void ReserveWhiteBlock();
  void GrowDirty(int x0, int y0, int x1, int y1);
  // Clears the atlas, the glyph caches and the packer after flushing the batch.
  void ResetAtlas();
  StashGlyph* PlaceGlyph(StashFont* font, uint32_t codepoint, int16_t size10, int bucket);
  void PushVertex(float x, float y, float s, float t, unsigned int c);

  TextStashParams params_;
  float itw_ = 0, ith_ = 0;
  std::unique_ptr<unsigned char[]> image_;
  int dirty_[4] = {0, 0, 0, 0};
  std::vector<std::unique_ptr<StashFont>> fonts_;
  SkylineAtlas atlas_{1, 1};
  float verts_[kMaxVertices * 2];
  float tcoords_[kMaxVertices * 2];
  unsigned int colors_[kMaxVertices];
  int nverts_ = 0;
  std::unique_ptr<unsigned char[]> arena_;
  int arenaFill_ = 0;
  int resets_ = 0;
  int uploads_ = 0;
  long long uploadedTexels_ = 0;
  bool freshAtlas_ = true;  // nothing placed since the last reset: a failing glyph never fits
};
