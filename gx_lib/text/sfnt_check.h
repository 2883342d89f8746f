// Checks of a TrueType file before stb_truetype reads it. stb_truetype follows every offset it
// finds without bounds checks; these checks cover what it reads through 32-bit offsets and
// products of counts (the table directory, loca, cmap, GPOS pair kerning, glyph outlines).
// What it reads through single 16-bit offsets stays inside the zero padding that the caller
// appends to the data (kSfntPadding bytes). Pure functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kSfntPadding = 1 << 20;

struct SfntLimits {
  uint32_t numGlyphs = 0;
  uint32_t glyf = 0, glyfLength = 0;
  uint32_t loca = 0;
  int locaFormat = 0;       // 0 short offsets, 1 long
  bool gposUsable = false;  // GPOS pair kerning may be read; otherwise the kern table is used
};

// True when data (size bytes, followed by kSfntPadding readable zero bytes) is a TrueType font
// whose tables stb_truetype can read safely.
bool CheckSfnt(const unsigned char* data, size_t size, SfntLimits* limits);

// True when glyph g of a checked font can be turned into an outline: its points, flags and
// coordinates lie inside its bytes, its composite references stay inside the font without
// nesting deeper than a few levels or looping, and its placed components keep their
// coordinates inside the 16 bits stb_truetype stores them in.
bool SfntGlyphSafe(const unsigned char* data, const SfntLimits& limits, int g);
