// Encoded frames of the simulated recorders, captured through the VideoNetClient SDK, for the
// decoder's tests and benchmark.
#pragma once

#include <cstdint>
#include <vector>

#include "VideoNetClient.h"
#include "ZWP2PVNClient.h"

struct CapturedFrame {
  std::vector<uint8_t> bytes;
  int32_t flags = 0;
};

// count consecutive frames (from a key frame) of device channel `channel` of a recorder that
// streams codec (SDK_SIM_CODEC_*) at width x height and frameRate. Starts the SDK if needed and
// adds a recorder of its own; empty when the capture does not complete within 30 seconds.
std::vector<CapturedFrame> CaptureFrames(int codec, int width, int height, int channel, int count,
                                         int frameRate = 25);

// Descriptors of a captured frame, pointing into it.
VideoNetFrameInfo VideoNetDescriptor(const CapturedFrame& frame);
P2PFrameInfo P2PDescriptor(const CapturedFrame& frame, uint32_t timestamp);
