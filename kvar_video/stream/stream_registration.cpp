#include "stream_registration.h"

#include <memory>

#include "kvar_video.h"
#include "library_globals.h"
#include "render_main.h"

int RegisterLiveStream(const StreamIdentity& id, int view, SlotRegistration* out) {
  // The reference keeps this viewer alive for the registration even if it is replaced meanwhile.
  const std::shared_ptr<RenderMain> viewer = g_render_main.Get();
  if (!viewer) return KV_ERR_NO_VIEWER;
  return g_stream_registry.RegisterLive(id, view, *viewer, out) ? 0 : KV_ERR_NO_SLOT;
}

int RegisterPlaybackStream(const StreamIdentity& id, int slot) {
  const std::shared_ptr<RenderMain> viewer = g_render_main.Get();
  if (!viewer) return KV_ERR_NO_VIEWER;
  if (static_cast<unsigned>(slot) >= static_cast<unsigned>(kChannelSlotCount)) {
    return KV_ERR_NO_SLOT;
  }
  SlotRegistration reg;
  g_stream_registry.RegisterPlayback(id, slot, *viewer, &reg);
  return 0;
}
