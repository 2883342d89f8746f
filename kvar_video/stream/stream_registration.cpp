#include "stream_registration.h"

#include <vector>

#include "kvar_video.h"
#include "library_globals.h"
#include "render_main.h"
#include "stream_close.h"

LiveRegistration::LiveRegistration(const StreamIdentity& id, int view)
    : id_(id), view_(view), viewer_(g_render_main.Get()) {
  if (!viewer_) {
    refused_ = KV_ERR_NO_VIEWER;
  } else if (!g_stream_registry.Reserve(id, view, *viewer_, &reservation_, &registration_)) {
    refused_ = KV_ERR_NO_SLOT;
  }
}

LiveRegistration::~LiveRegistration() {
  if (!refused_ && !committed_) g_stream_registry.Cancel(reservation_);
}

int LiveRegistration::Finish(int sdkResult, const SlotStream* replacing, bool busy,
                             SlotRegistration* out) {
  if (refused_ || committed_) return refused_;
  if (sdkResult != 0) return sdkResult;
  g_callback_streams.Add(id_.family == StreamFamily::P2P, id_.hStream);
  std::vector<StreamIdentity> orphaned;
  committed_ = g_stream_registry.Commit(reservation_, id_, view_, *viewer_, replacing, busy,
                                        &registration_, &orphaned);
  // A stream of the library's that the view left: nobody else knows its handle.
  for (const StreamIdentity& left : orphaned) StopAndDisconnect(left);
  if (out) *out = registration_;
  if (committed_) return 0;
  return replacing ? kRegistrationVoid : KV_ERR_NO_SLOT;
}

int CheckPlaybackSlot(int slot) {
  if (!g_render_main.Get()) return KV_ERR_NO_VIEWER;
  if (static_cast<unsigned>(slot) >= static_cast<unsigned>(kChannelSlotCount)) {
    return KV_ERR_NO_SLOT;
  }
  return 0;
}

void RegisterPlaybackStream(const StreamIdentity& id, int slot) {
  const std::shared_ptr<RenderMain> viewer = g_render_main.Get();
  if (!viewer) return;  // replaced by nothing meanwhile: its frames are dropped
  SlotRegistration reg;
  StreamIdentity displaced{};
  if (g_stream_registry.RegisterPlayback(id, slot, *viewer, &reg, &displaced)) {
    StopAndDisconnect(displaced);
  }
}

void StreamControlled(StreamFamily family, int64_t hStream, int command) {
  const bool p2p = family == StreamFamily::P2P;
  if (command == kStreamStop) {
    g_stream_registry.StreamStopped(family, hStream);
    g_callback_streams.Remove(p2p, hStream);
  } else if (command == kStreamStart) {
    g_stream_registry.StreamStarted(family, hStream);
    g_callback_streams.Add(p2p, hStream);
  }
}
