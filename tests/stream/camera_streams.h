// Camera-like encoded streams for the decoder benchmarks: textured content that moves and carries
// sensor noise, encoded with libx264 / libx265 at a camera's bit rate, no B-frames, one key frame
// a second with its parameter sets in band. Encoding a 4K loop takes a while, so each loop is
// written under a cache directory once and read back by later runs. Called from benchmark and
// test setup.
#pragma once

#include <string>
#include <vector>

#include "sim_capture.h"

struct CameraStream {
  bool hevc = false;
  int width = 0;
  int height = 0;
  int kbps = 0;
  int frames = 50;  // two seconds at 25 frames a second, two key frames
};

// The loop's frames, from the cache under cacheDir when it holds them; empty (with *error set)
// when the encoder is missing or fails.
std::vector<CapturedFrame> CameraFrames(const CameraStream& stream, const std::string& cacheDir,
                                        std::string* error);
