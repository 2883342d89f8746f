// What both SDK families do when the host gives a stream a channel slot, and how a slot or
// login handle travels as a frame callback's user data.
#pragma once

#include <cstdint>
#include <memory>

#include "stream_registry.h"

class RenderMain;

// A live registration around the SDK's answer: the constructor holds a slot for id on view, and
// unless Commit gives it the stream once the SDK took the frame callback, the destructor gives
// it back, so a refused SDK call changes nothing.
class LiveRegistration {
 public:
  LiveRegistration(const StreamIdentity& id, int view);
  ~LiveRegistration();
  LiveRegistration(const LiveRegistration&) = delete;
  LiveRegistration& operator=(const LiveRegistration&) = delete;

  // 0, or KV_ERR_NO_VIEWER without a viewer, KV_ERR_NO_SLOT when every slot is shown or in use.
  int refused() const { return refused_; }
  // The slot held, with the device channel and quality that the stream's connect recorded.
  const SlotRegistration& registration() const { return registration_; }
  // The SDK answered the callback's registration with sdkResult: a refusal is returned as it
  // is, with nothing changed; else the view shows the slot (see StreamRegistry::Commit) and
  // the result is 0, or kRegistrationVoid when the stream it was to replace is gone, or
  // KV_ERR_NO_SLOT when the slot was taken meanwhile. *out (when given) gets the slot. A stream
  // of the library's that the view showed before is stopped and disconnected.
  int Finish(int sdkResult, const SlotStream* replacing, bool busy, SlotRegistration* out);

 private:
  const StreamIdentity id_;
  const int view_;
  std::shared_ptr<RenderMain> viewer_;  // kept whole for the registration, even if replaced
  StreamRegistry::Reservation reservation_;
  SlotRegistration registration_;
  int refused_ = 0;
  bool committed_ = false;
};

// A quality change's registration found the stream it replaces closed or moved: the SDK took
// the new stream's callback, which the caller ends.
inline constexpr int kRegistrationVoid = -199;

// The frame callback of a live stream registered with its SDK and the stream shown on view, by
// the StreamMediaCB exports (replacing null) and by quality changes: 0, a refusal above, or the
// SDK's result (nothing changed then). Each prints the lines of its family's export.
int RegisterVncLive(int64_t hStream, int huser, int view, const SlotStream* replacing, bool busy,
                    SlotRegistration* out);
int RegisterP2PLive(int64_t hStream, int huser, int view, const SlotStream* replacing, bool busy,
                    SlotRegistration* out);

// Before a playback stream's SDK call: 0, KV_ERR_NO_VIEWER, or KV_ERR_NO_SLOT for a slot
// outside 0 to 1999.
int CheckPlaybackSlot(int slot);
// After the SDK took its callback: the playback stream fills the slot the host chose. A live
// stream that the slot showed is stopped and disconnected.
void RegisterPlaybackStream(const StreamIdentity& id, int slot);

// A successful StreamMediaControl through the library. A stopped stream calls back no more:
// its decoder state can go, and unloading need not stop it; a started one may call back again.
void StreamControlled(StreamFamily family, int64_t hStream, int command);

// StreamMediaControl's command that stops a stream's delivery (1 starts it), in both SDKs.
inline constexpr int kStreamStop = 2;
inline constexpr int kStreamStart = 1;

inline void* IntUserData(int value) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<uint32_t>(value)));
}

inline int UserDataInt(void* user) {
  return static_cast<int>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(user)));
}
