#include "stream_close.h"

#include "frame_sink.h"
#include "kvar_video.h"
#include "library_globals.h"

bool CloseSlotStream(int slot, int family, int64_t hStream) {
  if (family == SlotSource_VideoNetClient) {
    kvVideoNetClient_StreamMediaControl(hStream, 2);
    VideoNetClient_RealStreamDisconnect(hStream);
    g_callback_streams.Remove(false, hStream);
  } else if (family == SlotSource_P2P) {
    kvZWP2PVNClient_StreamMediaControl(hStream, 2);
    ZWP2PVNClient_RealStreamDisconnect(hStream);
    g_callback_streams.Remove(true, hStream);
  } else {
    return false;
  }
  // After the disconnect no callback of the stream runs; what it queued before must not come
  // back as a picture either. A live slot may then go to another stream, once no view shows it.
  g_stream_registry.ReleaseSlot(
      slot, family == SlotSource_P2P ? StreamFamily::P2P : StreamFamily::VideoNetClient, hStream);
  return true;
}
