// TrueType structure checks: see sfnt_check.h for what is covered and why.
#include "sfnt_check.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Font numbers are big-endian and may start at any address, so they are put together byte by byte.
// The caller checks the range first.
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
// 0xFFFE reads as -2.
int16_t S16(const unsigned char* p) { return static_cast<int16_t>(U16(p)); }
uint32_t U32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

struct Table {
  uint32_t offset = 0, length = 0;
  bool found = false;
};

// A byte range [offset, offset + length) of a table: true when it lies inside it.
bool Inside(const Table& t, uint64_t offset, uint64_t length) {
  // The first test keeps the subtraction from wrapping. In a table of 10 bytes, offset 8 with
  // length 4 fails because only 2 bytes remain.
  return offset <= t.length && length <= t.length - offset;
}

class GposCheck {
 public:
  GposCheck(const unsigned char* data, const Table& t) : d_(data + t.offset), t_(t) {}

  // Walks from the lookup list to each pair adjustment subtable and checks the ranges on the way.
  // A false result does not reject the font: CheckSfnt only records the table as not usable.
  bool Run() {
    if (!Inside(t_, 0, 10) || U16(d_) != 1 || U16(d_ + 2) != 0) return false;
    const uint32_t list = U16(d_ + 8);
    if (!Inside(t_, list, 2)) return false;
    const uint32_t count = U16(d_ + list);
    if (!Inside(t_, list + 2, 2ull * count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
      // Lookup offsets count from the start of the list, and subtable offsets below from the start
      // of their lookup.
      const uint32_t lookup = list + U16(d_ + list + 2 + 2 * i);
      if (!Inside(t_, lookup, 6)) return false;
      // Type 2 is pair adjustment, the kerning lookup; other types are not followed.
      if (U16(d_ + lookup) != 2) continue;
      const uint32_t subtables = U16(d_ + lookup + 4);
      if (!Inside(t_, lookup + 6, 2ull * subtables)) return false;
      for (uint32_t s = 0; s < subtables; ++s) {
        if (!PairPos(lookup + U16(d_ + lookup + 6 + 2 * s))) return false;
      }
    }
    return true;
  }

 private:
  // Format 1 lists glyph numbers of 2 bytes; format 2 lists ranges of 6 bytes: first glyph, last
  // glyph, start index.
  bool Coverage(uint64_t at) {
    if (!Inside(t_, at, 4)) return false;
    const uint32_t n = U16(d_ + at + 2);
    switch (U16(d_ + at)) {
      case 1:
        return Inside(t_, at + 4, 2ull * n);
      case 2:
        return Inside(t_, at + 4, 6ull * n);
      default:
        return true;  // not read past the format
    }
  }
  // Format 1 has its count at byte 4 and 2-byte classes from byte 6; format 2 has its count at
  // byte 2 and 6-byte ranges from byte 4.
  bool ClassDef(uint64_t at) {
    if (!Inside(t_, at, 6)) return false;
    switch (U16(d_ + at)) {
      case 1:
        return Inside(t_, at + 6, 2ull * U16(d_ + at + 4));
      case 2:
        return Inside(t_, at + 4, 6ull * U16(d_ + at + 2));
      default:
        return true;
    }
  }
  bool PairPos(uint64_t at) {
    if (!Inside(t_, at, 16) || !Coverage(at + U16(d_ + at + 2))) return false;
    const uint16_t format = U16(d_ + at);
    // Value format 4 for the first glyph and 0 for the second means one advance adjustment per
    // pair, which fixes the record sizes used below.
    if (U16(d_ + at + 4) != 4 || U16(d_ + at + 6) != 0) return true;  // formats it skips
    if (format == 1) {
      const uint32_t sets = U16(d_ + at + 8);
      if (!Inside(t_, at + 10, 2ull * sets)) return false;
      for (uint32_t i = 0; i < sets; ++i) {
        const uint64_t set = at + U16(d_ + at + 10 + 2 * i);
        // A set is a 2-byte count followed by 4-byte records: the second glyph and its adjustment.
        if (!Inside(t_, set, 2) || !Inside(t_, set + 2, 4ull * U16(d_ + set))) return false;
      }
      return true;
    }
    if (format == 2) {
      if (!ClassDef(at + U16(d_ + at + 8)) || !ClassDef(at + U16(d_ + at + 10))) return false;
      // One 2-byte value for each pair of classes: 10 by 20 classes need 400 bytes from byte 16.
      return Inside(t_, at + 16, 2ull * U16(d_ + at + 12) * U16(d_ + at + 14));
    }
    return true;
  }

  const unsigned char* d_;
  Table t_;
};

// True only when at least one subtable of an accepted platform and encoding exists and each of
// those passes its range checks.
bool CheckCmap(const unsigned char* data, const Table& cmap) {
  const unsigned char* c = data + cmap.offset;
  if (!Inside(cmap, 0, 4)) return false;
  const uint32_t n = U16(c + 2);
  if (!Inside(cmap, 4, 8ull * n)) return false;
  bool any = false;
  for (uint32_t i = 0; i < n; ++i) {
    const unsigned char* rec = c + 4 + 8 * i;
    const uint16_t platform = U16(rec), encoding = U16(rec + 2);
    // Only the subtables stb_truetype may pick.
    if (!(platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))) continue;
    const uint32_t at = U32(rec + 4);
    if (!Inside(cmap, at, 4)) return false;
    const uint16_t format = U16(c + at);
    if (format == 12 || format == 13) {
      // The group count is at byte 12, and each group takes 12 bytes: first code, last code,
      // glyph.
      if (!Inside(cmap, at, 16) || !Inside(cmap, at + 16, 12ull * U32(c + at + 12))) return false;
    } else if (format == 4) {
      // Byte 6 holds twice the segment count. Four arrays of that many bytes follow, with 2 bytes
      // of padding among them: 10 segments store 20 and need 82 bytes from byte 14.
      if (!Inside(cmap, at, 14) || !Inside(cmap, at + 14, 4ull * U16(c + at + 6) + 2)) return false;
    }
    any = true;
  }
  return any;
}

bool CheckLoca(const unsigned char* data, const Table& loca, const SfntLimits& l) {
  const uint64_t entry = l.locaFormat == 0 ? 2 : 4;
  // There is one entry more than there are glyphs, because each glyph ends where the next entry
  // begins. GlyphRange relies on this when it reads entry g + 1.
  if (!Inside(loca, 0, entry * (l.numGlyphs + 1ull))) return false;
  const unsigned char* p = data + loca.offset;
  for (uint32_t i = 0; i <= l.numGlyphs; ++i) {
    // The short format stores half the offset: an entry of 50 means byte 100.
    const uint64_t at = l.locaFormat == 0 ? 2ull * U16(p + 2 * i) : U32(p + 4 * i);
    if (at > l.glyfLength) return false;
  }
  return true;
}

// Glyph g's byte range in glyf; false when it is out of range.
bool GlyphRange(const unsigned char* data, const SfntLimits& l, uint32_t g, uint32_t* begin,
                uint32_t* end) {
  if (g >= l.numGlyphs) return false;
  const unsigned char* p = data + l.loca;
  if (l.locaFormat == 0) {
    *begin = 2u * U16(p + 2 * g);
    *end = 2u * U16(p + 2 * g + 2);
  } else {
    *begin = U32(p + 4 * g);
    *end = U32(p + 4 * g + 4);
  }
  return true;
}

// A simple glyph: contour ends rising, flags and coordinates inside the glyph's bytes, and no
// one-point off-curve contour at the end (stb_truetype would read the point after the last).
// *extent is the largest magnitude of a point coordinate as stb_truetype stores it (16 bits).
bool SimpleGlyphSafe(const unsigned char* glyph, uint32_t length, int contours, double* extent) {
  // Skips the 10-byte header and one 2-byte end point per contour, and stops at the instruction
  // length.
  uint64_t at = 10 + 2ull * contours;
  if (at + 2 > length) return false;
  int previous = -1;
  for (int k = 0; k < contours; ++k) {
    const int end = U16(glyph + 10 + 2 * k);
    if (end <= previous) return false;
    previous = end;
  }
  const int points = previous + 1;
  // With contour ends 3 and 7 there are 8 points, and the last contour starts at point 4.
  const int lastContourStart = contours > 1 ? U16(glyph + 10 + 2 * (contours - 2)) + 1 : 0;
  at += 2 + U16(glyph + at);  // instructions
  std::vector<unsigned char> flags(static_cast<size_t>(points > 0 ? points : 0));
  uint64_t coordinateBytes = 0;
  for (int i = 0, repeat = 0; i < points; ++i) {
    if (repeat == 0) {
      if (at >= length) return false;
      flags[i] = glyph[at++];
      // Bit 8 says that the next byte counts further points with the same flags: 0x09 followed by
      // 3 covers four points.
      if (flags[i] & 8) {
        if (at >= length) return false;
        repeat = glyph[at++];
      }
    } else {
      --repeat;
      flags[i] = flags[i - 1];
    }
    // A coordinate takes one byte when its short bit is set, none when it repeats the previous
    // value, and two otherwise.
    coordinateBytes += (flags[i] & 2) ? 1 : (flags[i] & 16) ? 0 : 2;
    coordinateBytes += (flags[i] & 4) ? 1 : (flags[i] & 32) ? 0 : 2;
  }
  if (at + coordinateBytes > length) return false;
  if (points > 0 && points - lastContourStart == 1 && !(flags[points - 1] & 1)) return false;
  // The coordinates as stb_truetype decodes them: x deltas of every point, then y deltas.
  const unsigned char* p = glyph + at;
  int biggest = 0;
  for (int axis = 0; axis < 2; ++axis) {
    const unsigned char shortBit = axis == 0 ? 2 : 4, sameBit = axis == 0 ? 16 : 32;
    int64_t v = 0;
    for (int i = 0; i < points; ++i) {
      if (flags[i] & shortBit) {
        // For a one-byte delta the same bit holds the sign: byte 5 means +5 with the bit set and
        // -5 without it.
        v += (flags[i] & sameBit) ? *p : -*p;
        ++p;
      } else if (!(flags[i] & sameBit)) {
        v += S16(p);
        p += 2;
      }
      // A running sum of 40000 is stored as -25536, so its magnitude counts as 25536.
      const int stored = static_cast<int16_t>(static_cast<uint16_t>(v));
      biggest = std::max(biggest, stored < 0 ? -stored : stored);
    }
  }
  *extent = biggest;
  return true;
}

// stb_truetype turns a component's coordinates to 16 bits after its transform: one that would
// leave that range is refused. The bound leaves room for float rounding.
constexpr double kMaxTransformed = 32767.0 - 1.0;

// Checks glyph g and, for a composite, each component by recursion. extent returns a bound on the
// coordinates, from which the enclosing composite works out its own.
bool GlyphSafe(const unsigned char* data, const SfntLimits& l, uint32_t g, int depth, int* budget,
               double* extent) {
  *extent = 0.0;
  uint32_t begin, end;
  if (!GlyphRange(data, l, g, &begin, &end)) return false;
  if (begin == end) return true;  // an empty glyph: stb_truetype reads nothing
  // Entries running backwards give no length, yet stb_truetype reads a glyph at begin.
  if (begin > end) return false;
  const uint32_t length = end - begin;
  if (length < 10) return false;
  const unsigned char* glyph = data + l.glyf + begin;
  const int contours = S16(glyph);
  if (contours >= 0) return SimpleGlyphSafe(glyph, length, contours, extent);
  // Ends reference loops that pass through other glyphs; the component == g test below catches
  // only a direct one.
  if (depth >= 8) return false;
  uint32_t at = 10;
  for (;;) {
    // The budget is shared by the whole recursion, so nested composites cannot multiply the work.
    if (--*budget < 0 || at + 4 > length) return false;
    const uint16_t flags = U16(glyph + at);
    const uint16_t component = U16(glyph + at + 2);
    // Flags and glyph number take 4 bytes, the two arguments 2 or 4, and the optional matrix 2, 4
    // or 8. Word arguments with a single scale make 4 + 4 + 2 = 10.
    uint32_t size = 4 + ((flags & 1) ? 4 : 2);
    if (flags & 8)
      size += 2;
    else if (flags & 0x40)
      size += 4;
    else if (flags & 0x80)
      size += 8;
    if (at + size > length) return false;
    double inner = 0.0;
    if (component == g || !GlyphSafe(data, l, component, depth + 1, budget, &inner)) return false;
    // The component's matrix as stb_truetype reads it: offsets, then a scale, two scales or a
    // two-by-two matrix in 2.14 fixed point.
    const unsigned char* c = glyph + at + 4;
    double e = 0.0, f = 0.0;
    // Without flag 2 the arguments are not offsets, and e and f stay 0.
    if (flags & 2) {
      e = (flags & 1) ? S16(c) : static_cast<signed char>(c[0]);
      f = (flags & 1) ? S16(c + 2) : static_cast<signed char>(c[1]);
    }
    c += (flags & 1) ? 4 : 2;
    double a = 1.0, b = 0.0, cc = 0.0, d = 1.0;
    if (flags & 8) {
      a = d = S16(c) / 16384.0;
    } else if (flags & 0x40) {
      a = S16(c) / 16384.0;
      d = S16(c + 2) / 16384.0;
    } else if (flags & 0x80) {
      a = S16(c) / 16384.0;
      b = S16(c + 2) / 16384.0;
      cc = S16(c + 4) / 16384.0;
      d = S16(c + 6) / 16384.0;
    }
    const double m = std::sqrt(a * a + b * b), n = std::sqrt(cc * cc + d * d);
    // Takes the worst case, both coordinates at inner with signs that add up. With inner 1000,
    // scale 0.5 and e = 50, x is 0.5 * (500 + 50) = 275.
    const double x = m * ((std::fabs(a) + std::fabs(cc)) * inner + std::fabs(e));
    const double y = n * ((std::fabs(b) + std::fabs(d)) * inner + std::fabs(f));
    if (x > kMaxTransformed || y > kMaxTransformed) return false;
    *extent = std::max(*extent, std::max(x, y));
    at += size;
    // Flag 0x20 announces another component.
    if (!(flags & 0x20)) return true;
  }
}

}  // namespace

bool CheckSfnt(const unsigned char* data, size_t size, SfntLimits* limits) {
  // The size cap keeps each offset within a signed 32-bit int.
  if (!data || size < 12 || size > 0x7fffffffu) return false;
  const uint32_t version = U32(data);
  // Takes version 1.0 or the tag "true", so font collections and fonts with CFF outlines are
  // refused.
  if (version != 0x00010000u && std::memcmp(data, "true", 4) != 0) return false;
  const uint32_t numTables = U16(data + 4);
  if (numTables == 0 || 12ull + 16ull * numTables > size) return false;

  Table cmap, head, hhea, hmtx, maxp, loca, glyf, kern, gpos;
  struct Wanted {
    const char* tag;
    Table* table;
  } const wanted[] = {{"cmap", &cmap}, {"head", &head}, {"hhea", &hhea},
                      {"hmtx", &hmtx}, {"maxp", &maxp}, {"loca", &loca},
                      {"glyf", &glyf}, {"kern", &kern}, {"GPOS", &gpos}};
  for (uint32_t i = 0; i < numTables; ++i) {
    const unsigned char* rec = data + 12 + 16 * i;
    const uint32_t offset = U32(rec + 8), length = U32(rec + 12);
    // Applies to each record, including tables not used here. Comparing with size - offset avoids
    // a sum that could wrap.
    if (offset > size || length > size - offset) return false;
    for (const Wanted& w : wanted) {
      // stb_truetype takes the first record of a tag.
      if (!w.table->found && std::memcmp(rec, w.tag, 4) == 0) {
        *w.table = Table{offset, length, true};
      }
    }
  }
  if (!cmap.found || !head.found || !hhea.found || !hmtx.found || !maxp.found || !loca.found ||
      !glyf.found)
    return false;
  // The minimum lengths cover the fields read below, such as the 2 bytes at 50 in head and at 34
  // in hhea.
  if (head.length < 54 || hhea.length < 36 || maxp.length < 6) return false;

  SfntLimits l;
  l.numGlyphs = U16(data + maxp.offset + 4);
  l.glyf = glyf.offset;
  l.glyfLength = glyf.length;
  l.loca = loca.offset;
  l.locaFormat = S16(data + head.offset + 50);
  if (l.numGlyphs == 0 || (l.locaFormat != 0 && l.locaFormat != 1)) return false;
  const uint32_t longMetrics = U16(data + hhea.offset + 34);
  // Long metrics take 4 bytes, and each remaining glyph 2: with 98 long metrics for 100 glyphs,
  // hmtx needs 392 + 4 = 396 bytes.
  if (longMetrics == 0 || longMetrics > l.numGlyphs ||
      !Inside(hmtx, 0, 4ull * longMetrics + 2ull * (l.numGlyphs - longMetrics)))
    return false;
  if (!CheckLoca(data, loca, l) || !CheckCmap(data, cmap)) return false;
  if (kern.found && kern.length < 4) return false;
  l.gposUsable = gpos.found && GposCheck(data, gpos).Run();
  // Written only on success; after a false result the caller's limits are as they were.
  if (limits) *limits = l;
  return true;
}

// Expects limits that CheckSfnt filled from the same bytes, since the loca entries are read here
// without another range check.
bool SfntGlyphSafe(const unsigned char* data, const SfntLimits& limits, int g) {
  if (g < 0) return false;
  int budget = 256;
  double extent = 0.0;
  return GlyphSafe(data, limits, static_cast<uint32_t>(g), 0, &budget, &extent);
}
