// The stream registry shared by both SDK families: per connected stream its device channel and
// quality, per registered live stream its channel slot, and the slots themselves: which are in
// live or playback use, and which were released and wait to be handed out again.
// Entries are keyed by the stream's full identity; the 32-bit hash_key of the console and log
// lines is only printed.
//
// Threads: host threads and the video window's thread register, connect, close and stop; SDK
// threads look a live stream's slot up for every frame. registry_mutex guards everything here
// and the identity fields a registration writes into a ChannelSlot. Lock order: registry_mutex
// before the view map's mutex, a decoder channel's mutex and a slot's frame mutex; no SDK call
// and no console or file output under it.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "frame_sink.h"

class MultiChannelDecoder;
class RenderMain;

enum class StreamFamily : int { VideoNetClient = 1, P2P = 2 };

struct StreamIdentity {
  StreamFamily family;
  int64_t hStream;  // the SDK's full handle
  int huser;
  bool operator==(const StreamIdentity& o) const {
    return family == o.family && hStream == o.hStream && huser == o.huser;
  }
};

struct StreamIdentityHash {
  size_t operator()(const StreamIdentity& id) const {
    uint64_t h = static_cast<uint64_t>(id.hStream) * 0x9E3779B97F4A7C15ull;
    h ^= (static_cast<uint64_t>(static_cast<uint32_t>(id.huser)) << 1) |
         static_cast<uint64_t>(id.family == StreamFamily::P2P);
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

// The low 32 bits of a handle as the signed value the lines print.
inline int HandleLow32(int64_t handle) {
  return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(handle)));
}

// hStream x 100 + huser (+ 10000 for P2P) in wrapping 32-bit arithmetic.
inline int HashKey(const StreamIdentity& id) {
  uint32_t key =
      static_cast<uint32_t>(HandleLow32(id.hStream)) * 100u + static_cast<uint32_t>(id.huser);
  if (id.family == StreamFamily::P2P) key += 10000u;
  return static_cast<int>(key);
}

// What a registration wrote, for the lines printed after the registry is released.
struct SlotRegistration {
  int slot = -1;
  int deviceChannel = 0;
  int quality = 0;
};

// Where a live frame goes: its slot, and the slot's decoder generation when it was looked up,
// so that a frame looked up before its slot was released is not queued after it.
struct FrameRoute {
  int slot = -1;
  uint32_t generation = 0;
};

class StreamRegistry {
 public:
  static constexpr int kFirstLiveSlot = 10;
  static constexpr int kSlotCount = kChannelSlotCount;

  struct Stats {
    int64_t handedOut = 0;  // live registrations given a slot never used live before
    int64_t reused = 0;     // live registrations given a released slot
  };

  // decoder, when given, has the channels of released and stopped slots closed; the unit tests
  // of the slot rules go without one.
  explicit StreamRegistry(MultiChannelDecoder* decoder = nullptr) : decoder_(decoder) {}

  // A successful connect: the stream's device channel and quality.
  void RecordConnect(const StreamIdentity& id, int deviceChannel, int quality);
  // A live stream gets a slot and the view shows it; the slot's identity and quality are filled.
  // Slots never used live go first, in order; once they are gone, the released slot that waited
  // longest and no other view maps, and last the live slot the view itself leaves. The view's
  // previous slot, when no view maps it any more, is released. wantedSlot, when it is a
  // released slot, is taken first (a view put back on its old slot). False, with nothing
  // changed, when no slot can be had.
  bool RegisterLive(const StreamIdentity& id, int view, RenderMain& viewer, SlotRegistration* out,
                    int wantedSlot = -1);
  // A playback stream in the slot the host chose; its channel and quality come from its own
  // connect, if it had one through this library. The slot is never handed to a live stream
  // again.
  void RegisterPlayback(const StreamIdentity& id, int slot, RenderMain& viewer,
                        SlotRegistration* out);
  // The stream of family and hStream in slot was closed: the decoder drops what it holds of it,
  // and a live slot no longer has its key and may go to another stream once no view maps it.
  // Nothing happens when slot holds another live stream by now.
  void ReleaseSlot(int slot, StreamFamily family, int64_t hStream);
  // The stream of family and hStream was stopped (command 2): the decoder frees the contexts of
  // its slots, to open them again from a key frame should it start again.
  void StreamStopped(StreamFamily family, int64_t hStream);

  // The live slot of a stream, -1 when it has none. Never inserts.
  int FindSlot(const StreamIdentity& id) const;
  // FindSlot for a frame callback, with the slot's decoder generation; false when none.
  bool RouteFrame(const StreamIdentity& id, FrameRoute* route) const;

  int NextSlot() const;
  Stats GetStats() const;

 private:
  using Map = std::unordered_map<StreamIdentity, int, StreamIdentityHash>;
  enum class Use : uint8_t { Unused, Live, Playback, Released };
  struct SlotRecord {
    Use use = Use::Unused;
    StreamIdentity id{StreamFamily::VideoNetClient, 0, 0};
  };

  static int Lookup(const Map& map, const StreamIdentity& id);
  // A released slot for view to take, removed from the queue; -1 when none.
  int TakeReleasedLocked(const RenderMain& viewer, int view, int wantedSlot);
  // Drops the slot's key entry, closes its decoder channel and frees its picture in viewer (when
  // given), and queues it for reuse. Only a live slot is released.
  void ReleaseLocked(int slot, RenderMain* viewer);

  MultiChannelDecoder* const decoder_;
  mutable std::mutex registry_mutex;
  Map key_channel_map;
  Map key_quality_map;
  Map key_decoder_map;
  int next_decoder_idx = kFirstLiveSlot;
  std::array<SlotRecord, kSlotCount> slots_;  // registry_mutex
  std::deque<int> released_;                  // registry_mutex; oldest first
  Stats stats_;                               // registry_mutex
};
