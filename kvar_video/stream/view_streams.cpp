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
    SlotStream shown;
    int result = Connect(old.id, channel, quality, &fresh);
    if (result == 0) {
      const Outcome outcome = Register(old, fresh, view, &shown);
      if (outcome == Outcome::kShown) return Start(viewer, old, shown, /*oldRuns=*/true, view);
      if (outcome == Outcome::kVoid) StopAndDisconnect(shown.id);
      // old keeps its view and runs on, unless a close came meanwhile.
      if (g_stream_registry.EndBusy(old)) StopAndDisconnect(old.id);
      return false;
    }
    // A recorder that allows one stream a channel refuses the new one while the old one runs.
    LogPrint(
        "Quality change: the new stream of channel %d was refused (%d); the old stream is "
        "stopped first",
        channel, result);
    const bool closed = !g_stream_registry.Holds(old);
    StopAndDisconnect(old.id);
    if (closed) return false;
    StreamQuality asked = quality;
    result = Connect(old.id, channel, quality, &fresh);
    if (result != 0) {
      LogPrint(
          "Quality change failed: the new stream of channel %d did not connect (%d); the old "
          "quality is connected again",
          channel, result);
      asked = static_cast<StreamQuality>(old.quality);
      result = Connect(old.id, channel, asked, &fresh);
    }
    if (result == 0) {
      const Outcome outcome = Register(old, fresh, view, &shown);
      if (outcome == Outcome::kShown) {
        return Start(viewer, old, shown, /*oldRuns=*/false, view) && asked == quality;
      }
      if (outcome == Outcome::kVoid) {
        StopAndDisconnect(shown.id);
        g_stream_registry.EndStopped(old, viewer);
        return false;
      }
    }
    LogPrint("Quality change failed: nothing took the place of channel %d's old stream; the "
             "view has no video",
             channel);
    g_stream_registry.EndStopped(old, viewer);
    return false;
  }

 private:
  enum class Outcome {
    kShown,    // the view shows fresh in old's place; fresh is to be started, and old ended
    kVoid,     // the SDK took fresh's callback, but old no longer owned the view (closed,
               // moved or replaced meanwhile): fresh is to be ended
    kRefused,  // fresh was not registered and is disconnected; old is as it was
  };

  // Registers fresh for view in old's place; *shown gets fresh's slot. Until Start has returned,
  // a close of the view only marks fresh ended.
  static Outcome Register(const SlotStream& old, int64_t fresh, int view, SlotStream* shown) {
    const StreamIdentity id{old.id.family, fresh, old.id.huser};
    SlotRegistration reg;
    const int result =
        id.family == StreamFamily::P2P
            ? RegisterP2PLive(fresh, id.huser, view, &old, /*busy=*/true, &reg)
            : RegisterVncLive(fresh, id.huser, view, &old, /*busy=*/true, &reg);
    *shown = SlotStream{reg.slot, id, old.deviceChannel, reg.quality};
    if (result == 0) return Outcome::kShown;
    if (result == kRegistrationVoid) return Outcome::kVoid;
    LogPrint("Quality change refused: the new stream of channel %d was not registered (%d)",
             old.deviceChannel, result);
    Disconnect(id);
    return Outcome::kRefused;
  }

  // Starts the stream a change registered while old, unless oldRuns is false, still runs; only
  // a started one keeps the view (see StreamRegistry::FinishChange).
  static bool Start(RenderMain& viewer, const SlotStream& old, const SlotStream& shown,
                    bool oldRuns, int view) {
    const int result = shown.id.family == StreamFamily::P2P
                           ? kvZWP2PVNClient_StreamMediaControl(shown.id.hStream, kStreamStart)
                           : kvVideoNetClient_StreamMediaControl(shown.id.hStream, kStreamStart);
    const StreamRegistry::ChangeEnd end =
        g_stream_registry.FinishChange(old, shown, result == 0, oldRuns, view, viewer);
    if (end.stopFresh) StopAndDisconnect(shown.id);
    if (end.stopOld) StopAndDisconnect(old.id);
    if (result != 0) {
      LogPrint(end.oldKept
                   ? "Quality change failed: the new stream of channel %d did not start (%d); "
                     "the old stream goes on"
                   : "Quality change failed: the new stream of channel %d did not start (%d); "
                     "the view has no video",
               old.deviceChannel, result);
    }
    return end.shown;
  }
};

}  // namespace

ViewStreams& LibraryViewStreams() {
  static LibraryStreams* streams = new LibraryStreams;
  return *streams;
}
