#include "nal_sniff.h"

namespace {

// Parameter sets and the key slice sit at the front of an access unit; looking further would
// only spend time on slice data.
constexpr size_t kScanLimit = 512;
constexpr int kMaxUnits = 6;

// HEVC VPS (32) or SPS (33) of the base layer. Its first header byte is even, while an H.264
// SPS header byte is odd, so the two can never be taken for each other.
bool IsHevcSequenceSet(uint8_t b0, uint8_t b1) { return (b0 == 0x40 || b0 == 0x42) && b1 == 0x01; }

// H.264 SPS (7), whatever its nal_ref_idc.
bool IsH264SequenceSet(uint8_t b0) { return (b0 & 0x9F) == 7; }

// Calls visit(header byte 0, header byte 1) for each leading NAL unit until it returns true.
template <typename Visit>
bool ForEachLeadingUnit(const uint8_t* data, size_t size, Visit visit) {
  if (!data || size < 5) return false;
  // An Annex B unit starts with a start code; anything else is not ours to read.
  if (!(data[0] == 0 && data[1] == 0 && (data[2] == 1 || (data[2] == 0 && data[3] == 1)))) {
    return false;
  }
  const size_t end = size < kScanLimit ? size : kScanLimit;
  int units = 0;
  for (size_t i = 0; i + 4 < end && units < kMaxUnits; ++i) {
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
      ++units;
      if (visit(data[i + 3], data[i + 4])) return true;
      i += 3;
    }
  }
  return false;
}

}  // namespace

StreamCodec SniffCodec(const uint8_t* data, size_t size) {
  StreamCodec found = StreamCodec::Unknown;
  ForEachLeadingUnit(data, size, [&](uint8_t b0, uint8_t b1) {
    if (IsHevcSequenceSet(b0, b1)) {
      found = StreamCodec::Hevc;
    } else if (IsH264SequenceSet(b0)) {
      found = StreamCodec::H264;
    }
    return found != StreamCodec::Unknown;
  });
  return found;
}

bool SniffKeyFrame(const uint8_t* data, size_t size) {
  return ForEachLeadingUnit(data, size, [](uint8_t b0, uint8_t b1) {
    const int hevcType = (b0 >> 1) & 0x3F;
    const bool hevcIrap = (b0 & 0x81) == 0 && b1 == 0x01 && hevcType >= 16 && hevcType <= 21;
    return IsHevcSequenceSet(b0, b1) || hevcIrap || IsH264SequenceSet(b0) ||
           (b0 & 0x9F) == 5;  // H.264 IDR slice
  });
}
