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
  // back as a picture either.
  g_decoder.CloseChannel(slot);
  return true;
}
