// Frame payloads of both recorder SDKs through the library's frame callbacks (live and
// playback) into the decoder and the viewer's channel slots.
//
// The input is a run of records:
//   byte 0      bit 0 P2P (else VideoNetClient), bit 1 key-frame flag, bit 2 H.265 named in the
//               descriptor, bit 3 a descriptor length of its own, bit 4 the playback callback
//   bytes 1-2   payload bytes that follow (little endian), cut to what is left
//   bytes 3-6   descriptor width and height (little endian)
//   bytes 7-10  with bit 3: the descriptor's length, which may lie about the payload; a zeroed
//               buffer backs it whatever it says, so only the library's own reads are checked
//   payload
// Payloads that tell the truth sit in a buffer of their exact size, so a read past the length
// the SDK reports is caught.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "kvar_video.h"
#include "library_globals.h"
#include "render_main.h"

namespace {

VideoNetFrameCallback g_vnc_live = nullptr;
VideoNetFrameCallback g_vnc_history = nullptr;
P2PFrameCallback g_p2p_live = nullptr;
P2PFrameCallback g_p2p_history = nullptr;

}  // namespace

// The library hands its callbacks to the SDKs through these; the target keeps them and calls
// them as a recorder's delivery thread would.
extern "C" int VideoNetClient_StreamMediaCB(int64_t, VideoNetFrameCallback callback, void*) {
  g_vnc_live = callback;
  return 0;
}
extern "C" int VideoNetClient_HistoryStreamCB(int64_t, VideoNetFrameCallback callback, void*) {
  g_vnc_history = callback;
  return 0;
}
extern "C" int ZWP2PVNClient_StreamMediaCB(int64_t, P2PFrameCallback callback, void*) {
  g_p2p_live = callback;
  return 0;
}
extern "C" int ZWP2PVNClient_HistoryStreamCB(int64_t, P2PFrameCallback callback, void*) {
  g_p2p_history = callback;
  return 0;
}

namespace {

constexpr int64_t kVncStream = 11, kP2PStream = 12;
constexpr int kVncUser = 21, kP2PUser = 22;
constexpr int kVncPlaybackSlot = 1990, kP2PPlaybackSlot = 1991;
// Past the decoder's payload limit, so lengths on both sides of it are backed.
constexpr size_t kBackingBytes = (4u << 20) + 4096;

struct Streams {
  int vncSlot = -1;
  int p2pSlot = -1;
};

Streams& Setup() {
  static Streams* streams = [] {
    av_log_set_level(AV_LOG_QUIET);
    g_render_main.Exchange(std::make_shared<RenderMain>());
    auto* s = new Streams;
    kvVideoNetClient_StreamMediaCB(kVncStream, kVncUser, 0);
    kvZWP2PVNClient_StreamMediaCB(kP2PStream, kP2PUser, 1);
    kvVideoNetClient_HistoryStreamCB(kVncStream + 100, kVncUser, kVncPlaybackSlot);
    kvZWP2PVNClient_HistoryStreamCB(kP2PStream + 100, kP2PUser, kP2PPlaybackSlot);
    const std::shared_ptr<RenderMain> viewer = g_render_main.Get();
    s->vncSlot = viewer->m_video_map.Find(0);
    s->p2pSlot = viewer->m_video_map.Find(1);
    g_decoder.StartDecoder();
    return s;
  }();
  return *streams;
}

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return U16(p) | static_cast<uint32_t>(U16(p + 2)) << 16; }

void Deliver(uint8_t head, uint16_t width, uint16_t height, const uint8_t* data, uint32_t length,
             uint32_t sequence) {
  const bool p2p = head & 1, key = head & 2, hevc = head & 4, playback = head & 16;
  if (p2p) {
    P2PFrameInfo f{};
    f.flags = key ? ZWP_FRAME_FLAG_KEY : 0;
    f.codec = hevc ? ZWP_CODEC_H265 : ZWP_CODEC_H264;
    f.width = width;
    f.height = height;
    f.sequence = sequence;
    f.timestamp = sequence * 40;
    f.frame_rate = 25;
    f.data = data;
    f.length = length;
    P2PFrameCallback cb = playback ? g_p2p_history : g_p2p_live;
    void* user =
        reinterpret_cast<void*>(static_cast<uintptr_t>(playback ? kP2PPlaybackSlot : kP2PUser));
    if (cb) cb(playback ? kP2PStream + 100 : kP2PStream, &f, user);
  } else {
    VideoNetFrameInfo f{};
    f.codec = hevc ? VNC_CODEC_H265 : VNC_CODEC_H264;
    f.flags = key ? VNC_FRAME_FLAG_KEY : 0;
    f.width = width;
    f.height = height;
    // Out-of-range stamps included: the recorders send whatever their clocks say.
    f.year = static_cast<uint16_t>(2000 + sequence % 200);
    f.month = static_cast<uint16_t>(sequence % 14);
    f.day_of_week = static_cast<uint16_t>(sequence % 9);
    f.day = static_cast<uint16_t>(sequence % 33);
    f.hour = static_cast<uint16_t>(sequence % 25);
    f.minute = static_cast<uint16_t>(sequence % 61);
    f.second = static_cast<uint16_t>(sequence % 61);
    f.millisecond = static_cast<uint16_t>(sequence * 40 % 1001);
    f.sequence = sequence;
    f.data = data;
    f.length = length;
    VideoNetFrameCallback cb = playback ? g_vnc_history : g_vnc_live;
    void* user =
        reinterpret_cast<void*>(static_cast<uintptr_t>(playback ? kVncPlaybackSlot : kVncUser));
    if (cb) cb(playback ? kVncStream + 100 : kVncStream, &f, user);
  }
}

// Until the decoder has taken every queued packet; the picture of the last one may still be on
// its way into the slot when this returns, which the next input's frames meet as a live stream
// would.
void Drain(const Streams& s) {
  const int slots[] = {s.vncSlot, s.p2pSlot, kVncPlaybackSlot, kP2PPlaybackSlot};
  for (int slot : slots) {
    while (g_decoder.QueuedPackets(slot) > 0) std::this_thread::yield();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Streams& streams = Setup();
  static std::vector<uint8_t>* backing = new std::vector<uint8_t>(kBackingBytes);
  uint32_t sequence = 0;
  size_t at = 0;
  while (size - at >= 7) {
    const uint8_t head = data[at];
    size_t payload = U16(data + at + 1);
    const uint16_t width = U16(data + at + 3), height = U16(data + at + 5);
    at += 7;
    uint32_t claimed = 0;
    const bool lies = head & 8;
    if (lies) {
      if (size - at < 4) break;
      claimed = U32(data + at) % (kBackingBytes + 1);
      at += 4;
    }
    if (payload > size - at) payload = size - at;
    if (lies) {
      const size_t copied = payload < claimed ? payload : claimed;
      std::memcpy(backing->data(), data + at, copied);
      std::memset(backing->data() + copied, 0, claimed - copied);
      Deliver(head, width, height, backing->data(), claimed, sequence);
    } else {
      std::unique_ptr<uint8_t[]> exact(new uint8_t[payload ? payload : 1]);
      if (payload) std::memcpy(exact.get(), data + at, payload);
      Deliver(head, width, height, exact.get(), static_cast<uint32_t>(payload), sequence);
    }
    at += payload;
    ++sequence;
  }
  Drain(streams);
  return 0;
}
