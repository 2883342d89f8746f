// Writes the seed inputs of fuzz_frames from real simulator streams: clean runs of both codecs
// through both families and both callbacks, and the same frames truncated, spliced across
// codecs, with lying lengths, control packets and empty payloads. The record layout is the one
// fuzz_frames.cpp reads.
//
// Usage: make_frame_seeds <directory>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sdk_sim_control.h"
#include "sim_capture.h"

namespace {

enum Head : uint8_t { P2P = 1, Key = 2, Hevc = 4, Lies = 8, Playback = 16 };

struct Seed {
  std::vector<uint8_t> bytes;

  void Put16(uint32_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
  }
  // One record; claimed >= 0 makes the descriptor's length claimed instead of the payload's.
  void Add(uint8_t head, const std::vector<uint8_t>& payload, int claimed = -1,
           uint16_t width = 160, uint16_t height = 96) {
    if (claimed >= 0) head |= Lies;
    bytes.push_back(head);
    Put16(static_cast<uint32_t>(payload.size()));
    Put16(width);
    Put16(height);
    if (claimed >= 0) {
      Put16(static_cast<uint32_t>(claimed));
      Put16(static_cast<uint32_t>(claimed) >> 16);
    }
    bytes.insert(bytes.end(), payload.begin(), payload.end());
  }
  void AddFrames(uint8_t head, const std::vector<CapturedFrame>& frames) {
    for (const CapturedFrame& f : frames) Add(head | ((f.flags & 1) ? Key : 0), f.bytes);
  }
};

bool Write(const std::string& dir, const char* name, const Seed& seed) {
  const std::string path = dir + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fwrite(seed.bytes.data(), 1, seed.bytes.size(), f);
  return std::fclose(f) == 0;
}

std::vector<uint8_t> Half(const std::vector<uint8_t>& b) {
  return std::vector<uint8_t>(b.begin(), b.begin() + static_cast<long>(b.size() / 2));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_frame_seeds <directory>\n");
    return 2;
  }
  const std::string dir = argv[1];
  const auto h264 = CaptureFrames(SDK_SIM_CODEC_H264, 160, 96, 0, 5);
  const auto h265 = CaptureFrames(SDK_SIM_CODEC_H265, 160, 96, 1, 5);
  const auto big264 = CaptureFrames(SDK_SIM_CODEC_H264, 320, 192, 2, 2);
  if (h264.empty() || h265.empty() || big264.empty()) {
    std::fprintf(stderr, "make_frame_seeds: the simulator gave no frames\n");
    return 1;
  }
  bool ok = true;
  {
    Seed s;
    s.AddFrames(0, h264);
    ok &= Write(dir, "live_h264_videonet", s);
  }
  {
    Seed s;
    s.AddFrames(P2P | Hevc, h265);
    ok &= Write(dir, "live_h265_p2p", s);
  }
  {
    Seed s;
    s.AddFrames(Playback | Hevc, h265);
    s.AddFrames(Playback | P2P, h264);
    ok &= Write(dir, "playback_both", s);
  }
  {
    // H.264 parameter sets and key frame, then the H.265 stream on the same channel, then a
    // larger H.264 picture: the codec and the size change under the decoder.
    Seed s;
    s.AddFrames(0, {h264[0], h264[1]});
    s.AddFrames(Hevc, h265);
    s.AddFrames(0, big264);
    ok &= Write(dir, "spliced_codecs_and_sizes", s);
  }
  {
    // Cut frames, a key frame cut inside its parameter sets, and P-frames after a lost key.
    Seed s;
    s.Add(Key, Half(h264[0].bytes));
    s.Add(0, Half(h264[1].bytes));
    s.Add(P2P | Hevc | Key, Half(h265[0].bytes));
    s.Add(P2P | Hevc, h265[2].bytes);
    s.Add(Key, std::vector<uint8_t>(h264[0].bytes.begin(), h264[0].bytes.begin() + 12));
    ok &= Write(dir, "truncated", s);
  }
  {
    // Lengths that lie: longer than the payload, the 19-byte control length, zero, past the
    // decoder's limit; and a descriptor that names the wrong codec and size.
    Seed s;
    s.Add(Key, h264[0].bytes, static_cast<int>(h264[0].bytes.size()) + 4000);
    s.Add(0, std::vector<uint8_t>(h264[1].bytes.begin(), h264[1].bytes.begin() + 19));
    s.Add(P2P, std::vector<uint8_t>(h264[1].bytes.begin(), h264[1].bytes.begin() + 19));
    s.Add(0, h264[2].bytes, 0);
    s.Add(P2P | Key, h264[0].bytes, (4 << 20) + 1);
    s.Add(Hevc | Key, h264[0].bytes, -1, 4000, 1);
    s.Add(0, h264[3].bytes, -1, 0, 0);
    ok &= Write(dir, "lying_lengths", s);
  }
  return ok ? 0 : 1;
}
