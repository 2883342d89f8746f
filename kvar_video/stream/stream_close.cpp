#include "stream_close.h"

#include "kvar_video.h"
#include "library_globals.h"

void StopAndDisconnect(const StreamIdentity& id) {
  if (id.family == StreamFamily::P2P) {
    kvZWP2PVNClient_StreamMediaControl(id.hStream, 2);
    ZWP2PVNClient_RealStreamDisconnect(id.hStream);
  } else {
    kvVideoNetClient_StreamMediaControl(id.hStream, 2);
    VideoNetClient_RealStreamDisconnect(id.hStream);
  }
  g_callback_streams.Remove(id.family == StreamFamily::P2P, id.hStream);
  g_stream_registry.ForgetStream(id);
}

ViewClose CloseViewStream(RenderMain& viewer, int view, int* slot) {
  SlotStream closed;
  switch (g_stream_registry.EndViewStream(view, viewer, &closed)) {
    case StreamRegistry::Ending::kNoStream:
      return ViewClose::kNoStream;
    case StreamRegistry::Ending::kAlreadyEnded:
      return ViewClose::kClosedBefore;
    case StreamRegistry::Ending::kEndedWhileBusy:
      break;  // the quality change at work on it stops it when it is done
    case StreamRegistry::Ending::kEnded:
      StopAndDisconnect(closed.id);
      // A playback stream's frames find their slot without the registry: those that came
      // before the stop must not bring a picture back.
      g_stream_registry.DropLeftovers(closed, viewer);
      break;
  }
  *slot = closed.slot;
  return ViewClose::kClosed;
}
