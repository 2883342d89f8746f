/*
 * Turns a frame descriptor from either SDK into a packet that owns its own copy of the payload.
 * Both factories keep the descriptor with its borrowed pointer cleared, copy the bytes through one
 * helper and decide whether the frame is a key frame. From then on the packet has a single owner:
 * a move hands it over and the destructor frees it. When the copy fails the packet stays null, and
 * size() and data() then answer 0 and null.
 */
#include "frame_packet.h"

#include <cstring>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "nal_sniff.h"

namespace {

AVPacket* CopyPayload(const uint8_t* data, uint32_t length, int32_t flags, int64_t timestamp) {
  AVPacket* packet = av_packet_alloc();
  if (!packet) return nullptr;
  // av_new_packet pads the buffer with AV_INPUT_BUFFER_PADDING_SIZE zero bytes, which the
  // bitstream readers may read past the payload.
  if (av_new_packet(packet, static_cast<int>(length)) < 0) {
    av_packet_free(&packet);
    return nullptr;
  }
  std::memcpy(packet->data, data, length);
  packet->pts = timestamp;
  // The caller supplies a single time, so decoding and presentation stamps are equal.
  packet->dts = timestamp;
  // Only the key-frame bit means the same to FFmpeg as to the recorders.
  packet->flags = (flags & AV_PKT_FLAG_KEY) ? AV_PKT_FLAG_KEY : 0;
  return packet;
}

}  // namespace

int64_t VideoNetTimestamp(const VideoNetFrameInfo& info) {
  // Widened to 64 bits before multiplying, since the milliseconds far exceed 32 bits. The time
  // part of 02:03:04.005 adds 7384005.
  int64_t t = static_cast<int64_t>(info.year) * 365 + static_cast<int64_t>(info.month) * 30 +
              static_cast<int64_t>(info.day_of_week) * 7 + info.day;
  t = ((t * 24 + info.hour) * 60 + info.minute) * 60 + info.second;
  return t * 1000 + info.millisecond;
}

// The member initialisers have already set packet to null, so the assignment's free has nothing to
// release.
FramePacket::FramePacket(FramePacket&& other) noexcept { *this = std::move(other); }

FramePacket& FramePacket::operator=(FramePacket&& other) noexcept {
  // Without this test a self-move would free the very packet it should keep.
  if (this != &other) {
    av_packet_free(&packet);
    source = other.source;
    vncInfo = other.vncInfo;
    p2pInfo = other.p2pInfo;
    packet = other.packet;
    key = other.key;
    generation = other.generation;
    arrivalNs = other.arrivalNs;
    sequence = other.sequence;
    other.packet = nullptr;
  }
  return *this;
}

FramePacket::~FramePacket() { av_packet_free(&packet); }

FramePacket FramePacket::FromVideoNet(const VideoNetFrameInfo& info) {
  FramePacket p;
  p.source = FrameSource_VideoNetClient;
  p.vncInfo = info;
  p.vncInfo.data = nullptr;
  p.packet = CopyPayload(info.data, info.length, info.flags, VideoNetTimestamp(info));
  // Can be true while the packet's own key flag is clear, because a sniffed key frame is not
  // written back to the packet.
  p.key = (info.flags & AV_PKT_FLAG_KEY) || SniffKeyFrame(info.data, info.length);
  return p;
}

FramePacket FramePacket::FromP2P(const P2PFrameInfo& info) {
  FramePacket p;
  p.source = FrameSource_P2P;
  p.p2pInfo = info;
  p.p2pInfo.data = nullptr;
  p.packet = CopyPayload(info.data, info.length, info.flags, info.timestamp);
  p.key = (info.flags & AV_PKT_FLAG_KEY) || SniffKeyFrame(info.data, info.length);
  return p;
}

size_t FramePacket::size() const { return packet ? static_cast<size_t>(packet->size) : 0; }

const uint8_t* FramePacket::data() const { return packet ? packet->data : nullptr; }
