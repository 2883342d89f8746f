// One queued frame: the SDK's descriptor (its payload pointer cleared) and the payload copied
// into a padded, reference-counted FFmpeg packet that carries the time stamp and key-frame flag.
#pragma once

#include <cstddef>
#include <cstdint>

#include "VideoNetClient.h"
#include "ZWP2PVNClient.h"

struct AVPacket;

enum FrameSource : int32_t {
  FrameSource_VideoNetClient = 0,
  FrameSource_P2P = 1,
};

struct FramePacket {
  int32_t source = FrameSource_VideoNetClient;
  VideoNetFrameInfo vncInfo{};
  P2PFrameInfo p2pInfo{};
  AVPacket* packet = nullptr;  // owned
  bool key = false;
  uint32_t generation = 0;  // the channel's close count when the frame was queued
  int64_t arrivalNs = 0;    // steady clock when the SDK handed the frame over
  // The channel's count of frames handed over, up to this one and with the ones its queue
  // dropped: a gap says how many arrival intervals the time since the last packet spans.
  int64_t sequence = 0;

  FramePacket() = default;
  FramePacket(FramePacket&& other) noexcept;
  FramePacket& operator=(FramePacket&& other) noexcept;
  FramePacket(const FramePacket&) = delete;
  FramePacket& operator=(const FramePacket&) = delete;
  ~FramePacket();

  // A packet of a VideoNetClient or P2P frame; an empty one (packet null) when the payload
  // cannot be copied.
  static FramePacket FromVideoNet(const VideoNetFrameInfo& info);
  static FramePacket FromP2P(const P2PFrameInfo& info);

  size_t size() const;
  const uint8_t* data() const;
};

// Decoding time of a VideoNetClient frame: every month counts 30 days and the day of the week
// adds 7 days a unit, as the recorders stamp them.
int64_t VideoNetTimestamp(const VideoNetFrameInfo& info);
