// What both SDK families do when the host gives a stream a channel slot, and how a slot or
// login handle travels as a frame callback's user data.
#pragma once

#include <cstdint>

#include "stream_registry.h"

// A live stream takes a slot and view shows it: 0, or KV_ERR_NO_VIEWER without a viewer,
// KV_ERR_NO_SLOT when every slot is shown or in use (nothing changed then).
int RegisterLiveStream(const StreamIdentity& id, int view, SlotRegistration* out);

// A playback stream fills the slot the host chose: 0, KV_ERR_NO_VIEWER, or KV_ERR_NO_SLOT for
// a slot outside 0 to 1999.
int RegisterPlaybackStream(const StreamIdentity& id, int slot);

// StreamMediaControl's command that stops a stream's delivery (1 starts it), in both SDKs.
inline constexpr int kStreamStop = 2;

inline void* IntUserData(int value) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<uint32_t>(value)));
}

inline int UserDataInt(void* user) {
  return static_cast<int>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(user)));
}
