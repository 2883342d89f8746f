// The stream registry shared by both SDK families: per connected stream its device channel and
// quality, per registered live stream its channel slot, and the counter that hands out slots.
// Entries are keyed by the stream's full identity; the 32-bit hash_key of the console and log
// lines is only printed.
#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "frame_sink.h"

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

class StreamRegistry {
 public:
  static constexpr int kFirstLiveSlot = 10;
  static constexpr int kSlotCount = kChannelSlotCount;

  // A successful connect: the stream's device channel and quality.
  void RecordConnect(const StreamIdentity& id, int deviceChannel, int quality);
  // A live stream gets the next slot and the view shows it; the slot's identity and quality
  // are filled. False, with nothing changed, when every slot has been handed out.
  bool RegisterLive(const StreamIdentity& id, int view, RenderMain& viewer, SlotRegistration* out);
  // A playback stream in the slot the host chose; its channel and quality come from its own
  // connect, if it had one through this library.
  void RegisterPlayback(const StreamIdentity& id, int slot, RenderMain& viewer,
                        SlotRegistration* out);
  // The live slot of a stream, -1 when it has none. Never inserts.
  int FindSlot(const StreamIdentity& id) const;

  int NextSlot() const;

 private:
  using Map = std::unordered_map<StreamIdentity, int, StreamIdentityHash>;
  static int Lookup(const Map& map, const StreamIdentity& id);

  mutable std::mutex registry_mutex;
  Map key_channel_map;
  Map key_quality_map;
  Map key_decoder_map;
  int next_decoder_idx = kFirstLiveSlot;
};
