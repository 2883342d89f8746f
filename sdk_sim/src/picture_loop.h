// The encoded picture loops that streams replay: a flat channel colour with a moving bar.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "sim_export.h"

namespace sdksim {

struct LoopKey {
  int codec;  // SDK_SIM_CODEC_*
  int width;
  int height;
  int colour;  // palette index 0..15
  int fps;

  bool operator<(const LoopKey& o) const {
    return std::tie(codec, width, height, colour, fps) <
           std::tie(o.codec, o.width, o.height, o.colour, o.fps);
  }
};

struct EncodedFrame {
  std::vector<uint8_t> data;  // Annex B access unit
  bool key = false;
};

struct EncodedLoop {
  LoopKey key;
  std::vector<EncodedFrame> frames;  // 2 seconds; frame 0 and every fps-th frame are key frames
};

constexpr int kPaletteSize = 16;
SIM_INTERNAL void channelColour(int channel, uint8_t rgb[3]);
inline int paletteIndex(int channel) {
  return ((channel % kPaletteSize) + kPaletteSize) % kPaletteSize;
}

// Encodes one loop; null with *error set when the encoder is missing or fails.
SIM_INTERNAL std::shared_ptr<const EncodedLoop> encodeLoop(const LoopKey& key, std::string* error);

}  // namespace sdksim
