#include "view_streams.h"

#include "kv_log.h"
#include "kvar_video.h"
#include "library_globals.h"
#include "render_main.h"
#include "stream_registration.h"

namespace {

int StreamType(StreamFamily family, StreamQuality quality) {
  if (family == StreamFamily::P2P)
    return quality == StreamQuality_High ? ZWP_STREAM_HIGH : ZWP_STREAM_LOW;
  return quality == StreamQuality_High ? VNC_STREAM_HIGH : VNC_STREAM_LOW;
}

// Connects the login's device channel in the stream type of quality; the SDK's result.
int Connect(const StreamIdentity& login, int deviceChannel, StreamQuality quality,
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

// A connected stream that never got a slot.
void Disconnect(const StreamIdentity& id) {
  if (id.family == StreamFamily::P2P) {
    ZWP2PVNClient_RealStreamDisconnect(id.hStream);
  } else {
    VideoNetClient_RealStreamDisconnect(id.hStream);
  }
  g_stream_registry.ForgetStream(id);
}

class LibraryStreams : public ViewStreams {
 public:
  ViewClose CloseView(RenderMain& viewer, int view, int* slot) override {
    return CloseViewStream(viewer, view, slot);
  }

  bool ReplaceStream(RenderMain& viewer, const SlotStream& old, StreamQuality quality,
                     int view) override {
    const int channel = old.deviceChannel;
    int64_t fresh = -1;
    int result = Connect(old.id, channel, quality, &fresh);
    if (result == 0) {
      switch (Show(old, fresh, view, /*oldRunning=*/true)) {
        case Outcome::kShown:
          return true;
        case Outcome::kClosed:
          return false;
        case Outcome::kRefused:
          // old still runs and keeps its view, unless a close came meanwhile.
          if (g_stream_registry.EndBusy(old)) StopAndDisconnect(old.id);
          return false;
      }
    }
    // A recorder that allows one stream a channel refuses the new one while the old one runs.
    LogPrint(
        "Quality change: the new stream of channel %d was refused (%d); the old stream is "
        "stopped first",
        channel, result);
    const bool closed = !g_stream_registry.Holds(old);
    StopAndDisconnect(old.id);
    if (closed) return false;
    result = Connect(old.id, channel, quality, &fresh);
    StreamQuality shown = quality;
    if (result != 0) {
      LogPrint(
          "Quality change failed: the new stream of channel %d did not connect (%d); the old "
          "quality is connected again",
          channel, result);
      shown = static_cast<StreamQuality>(old.quality);
      result = Connect(old.id, channel, shown, &fresh);
    }
    if (result == 0) {
      const Outcome outcome = Show(old, fresh, view, /*oldRunning=*/false);
      if (outcome != Outcome::kRefused) return outcome == Outcome::kShown && shown == quality;
    }
    LogPrint("Quality change failed: channel %d has no stream (%d); the view has no video",
             channel, result);
    g_stream_registry.EndStopped(old, viewer);
    return false;
  }

 private:
  enum class Outcome {
    kShown,    // the view shows fresh, which runs; old is ended
    kClosed,   // a close of the view came first: every stream of the change is ended
    kRefused,  // fresh was not registered and is disconnected; old is as it was
  };

  // Registers fresh for view in old's place and starts it. Until the start has returned, a close
  // of the view only marks the stream ended; the stream is stopped here afterwards.
  static Outcome Show(const SlotStream& old, int64_t fresh, int view, bool oldRunning) {
    const StreamIdentity id{old.id.family, fresh, old.id.huser};
    SlotRegistration reg;
    const int result =
        id.family == StreamFamily::P2P
            ? RegisterP2PLive(fresh, id.huser, view, &old, /*busy=*/true, &reg)
            : RegisterVncLive(fresh, id.huser, view, &old, /*busy=*/true, &reg);
    if (result == kRegistrationVoid) {
      StopAndDisconnect(id);
      if (oldRunning) StopAndDisconnect(old.id);
      return Outcome::kClosed;
    }
    if (result != 0) {
      LogPrint("Quality change refused: the new stream of channel %d was not registered (%d)",
               old.deviceChannel, result);
      Disconnect(id);
      return Outcome::kRefused;
    }
    if (oldRunning) StopAndDisconnect(old.id);
    if (id.family == StreamFamily::P2P) {
      kvZWP2PVNClient_StreamMediaControl(fresh, kStreamStart);
    } else {
      kvVideoNetClient_StreamMediaControl(fresh, kStreamStart);
    }
    if (g_stream_registry.EndBusy(SlotStream{reg.slot, id, 0, 0})) {
      StopAndDisconnect(id);
      return Outcome::kClosed;
    }
    return Outcome::kShown;
  }
};

}  // namespace

ViewStreams& LibraryViewStreams() {
  static LibraryStreams* streams = new LibraryStreams;
  return *streams;
}
