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

  bool StopStream(const StreamIdentity& id, int slot) override {
    const std::shared_ptr<RenderMain> viewer = g_render_main.Get();
    if (viewer && slot >= 0 && slot < RenderMain::kChannelSlotCount &&
        !viewer->channelSlots[slot].EndStream()) {
      return false;
    }
    return CloseSlotStream(slot, static_cast<int>(id.family), id.hStream);
  }

  bool ReplaceStream(const StreamIdentity& old, int deviceChannel, StreamQuality quality,
                     int view) override {
    // Looked up before any registration, which may release the view's old slot.
    const int oldSlot = g_stream_registry.FindSlot(old);
    const StreamQuality oldQuality = QualityOfSlot(oldSlot);
    int64_t fresh = -1;
    int result = Connect(old, deviceChannel, quality, &fresh);
    if (result == 0) {
      if (!ShowOnView(old, fresh, deviceChannel, view, oldSlot)) return false;
      StopStream(old, oldSlot);
      Start(old.family, fresh);
      return true;
    }
    // A recorder that allows one stream a channel refuses the new one while the old one runs.
    LogPrint(
        "Quality change: the new stream of channel %d was refused (%d); the old stream is "
        "stopped first",
        deviceChannel, result);
    StopStream(old, oldSlot);
    result = Connect(old, deviceChannel, quality, &fresh);
    if (result == 0) {
      if (!ShowOnView(old, fresh, deviceChannel, view, oldSlot)) return false;
      Start(old.family, fresh);
      return true;
    }
    LogPrint(
        "Quality change failed: the new stream of channel %d did not connect (%d); the old "
        "quality is connected again",
        deviceChannel, result);
    result = Connect(old, deviceChannel, oldQuality, &fresh);
    if (result != 0) {
      LogPrint(
          "Quality change failed: channel %d did not connect again (%d); the view has no video",
          deviceChannel, result);
      return false;
    }
    if (ShowOnView(old, fresh, deviceChannel, view, oldSlot)) Start(old.family, fresh);
    return false;
  }

 private:
  static StreamQuality QualityOfSlot(int slot) {
    const std::shared_ptr<RenderMain> viewer = g_render_main.Get();
    if (!viewer || slot < 0 || slot >= RenderMain::kChannelSlotCount) return StreamQuality_Unknown;
    return static_cast<StreamQuality>(viewer->channelSlots[slot].quality.load());
  }

  // Connects the login's device channel in the stream type of quality; the SDK's result.
  static int Connect(const StreamIdentity& login, int deviceChannel, StreamQuality quality,
                     int64_t* fresh) {
    *fresh = -1;
    if (login.family == StreamFamily::P2P) {
      P2PConnectInfo info{};
      info.channel = deviceChannel;
      info.stream_type = StreamType(login.family, quality);
      return kvZWP2PVNClient_RealStreamConnect(fresh, login.huser, &info);
    }
    const StreamConnectInfo info{deviceChannel, 1, StreamType(login.family, quality)};
    return kvVideoNetClient_RealStreamConnect(fresh, login.huser, &info);
  }

  // Registers fresh for view. When that is refused, fresh is disconnected and the view goes
  // back to oldSlot: a registration that took a slot before the SDK refused the callback moved
  // the view and released the old stream's slot, which the old stream takes back (it shows
  // again from its next key frame).
  static bool ShowOnView(const StreamIdentity& old, int64_t fresh, int deviceChannel, int view,
                         int oldSlot) {
    const bool p2p = old.family == StreamFamily::P2P;
    const int result = p2p ? kvZWP2PVNClient_StreamMediaCB(fresh, old.huser, view)
                           : kvVideoNetClient_StreamMediaCB(fresh, old.huser, view);
    if (result == 0) return true;
    LogPrint("Quality change refused: the new stream of channel %d was not registered (%d)",
             deviceChannel, result);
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

  static void Start(StreamFamily family, int64_t fresh) {
    if (family == StreamFamily::P2P) {
      kvZWP2PVNClient_StreamMediaControl(fresh, 1);
    } else {
      kvVideoNetClient_StreamMediaControl(fresh, 1);
    }
  }
};

}  // namespace

ViewStreams& LibraryViewStreams() {
  static LibraryStreams* streams = new LibraryStreams;
  return *streams;
}
