#include "view_streams.h"

#include "kv_log.h"
#include "kvar_video.h"
#include "library_globals.h"
#include "render_main.h"
#include "stream_close.h"

namespace {

int StreamType(StreamFamily family, StreamQuality quality) {
  if (family == StreamFamily::P2P)
    return quality == StreamQuality_High ? ZWP_STREAM_HIGH : ZWP_STREAM_LOW;
  return quality == StreamQuality_High ? VNC_STREAM_HIGH : VNC_STREAM_LOW;
}

class LibraryStreams : public ViewStreams {
 public:
  bool StreamOfSlot(const ChannelSlot& slot, StreamIdentity* id) override {
    // The registration recorded the stream's SDK; the first picture's source says the same.
    const int picture = slot.sourceType.load();
    const int source = picture != SlotSource_None ? picture : slot.streamFamily.load();
    if (source != SlotSource_VideoNetClient && source != SlotSource_P2P) return false;
    *id =
        StreamIdentity{source == SlotSource_P2P ? StreamFamily::P2P : StreamFamily::VideoNetClient,
                       slot.hStream.load(), slot.huser.load()};
    return true;
  }

  bool IsLiveSlot(const StreamIdentity& id, int slot) override {
    return slot >= 0 && g_stream_registry.FindSlot(id) == slot;
  }

  void StopStream(const StreamIdentity& id, int slot) override {
    CloseSlotStream(slot, static_cast<int>(id.family), id.hStream);
  }

  bool ReplaceStream(const StreamIdentity& old, int deviceChannel, StreamQuality quality,
                     int view) override {
    const bool p2p = old.family == StreamFamily::P2P;
    int64_t fresh = -1;
    int result;
    if (p2p) {
      P2PConnectInfo info{};
      info.channel = deviceChannel;
      info.stream_type = StreamType(old.family, quality);
      result = kvZWP2PVNClient_RealStreamConnect(&fresh, old.huser, &info);
    } else {
      const StreamConnectInfo info{deviceChannel, 1, StreamType(old.family, quality)};
      result = kvVideoNetClient_RealStreamConnect(&fresh, old.huser, &info);
    }
    if (result != 0) {
      LogPrint(
          "Quality change refused: the new stream of channel %d did not connect (%d); the "
          "view keeps its stream",
          deviceChannel, result);
      return false;
    }
    // Looked up first: registering the view again releases the slot it leaves.
    const int oldSlot = g_stream_registry.FindSlot(old);
    result = p2p ? kvZWP2PVNClient_StreamMediaCB(fresh, old.huser, view)
                 : kvVideoNetClient_StreamMediaCB(fresh, old.huser, view);
    if (result != 0) {
      LogPrint(
          "Quality change refused: the new stream of channel %d was not registered (%d); "
          "the view keeps its stream",
          deviceChannel, result);
      // A registration that took a slot before the SDK refused the callback moved the view and
      // released the old stream's slot: the old stream takes it back (it shows again from its
      // next key frame), and the new slot is released in turn.
      const std::shared_ptr<RenderMain> viewer = g_render_main.Get();
      SlotRegistration back;
      if (viewer && oldSlot >= 0 && viewer->m_video_map.Find(view) != oldSlot) {
        g_stream_registry.RegisterLive(old, view, *viewer, &back, oldSlot);
      }
      if (p2p) {
        ZWP2PVNClient_RealStreamDisconnect(fresh);
      } else {
        VideoNetClient_RealStreamDisconnect(fresh);
      }
      return false;
    }
    StopStream(old, oldSlot);
    if (p2p) {
      kvZWP2PVNClient_StreamMediaControl(fresh, 1);
    } else {
      kvVideoNetClient_StreamMediaControl(fresh, 1);
    }
    return true;
  }
};

}  // namespace

ViewStreams& LibraryViewStreams() {
  static LibraryStreams* streams = new LibraryStreams;
  return *streams;
}
