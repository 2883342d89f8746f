// Definitions of the library's globals. They live in this one file so that their order of
// construction, and the reverse order of destruction, is fixed.
#include "library_globals.h"

#include <chrono>
#include <thread>

#include "stream_close.h"
#include "video_window.h"
#include "viewer_frame_sink.h"

namespace {

// Plain atomics: constant-initialised, never destroyed, so they hold even while the other
// globals are torn down.
std::atomic<bool> g_closing{false};
std::atomic<int> g_callbacks_in_flight{0};

int64_t SteadyNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

RenderMainHolder g_render_main;
ViewerFrameSink g_viewer_frame_sink(g_render_main);
MultiChannelDecoder g_decoder(g_viewer_frame_sink);
StreamRegistry g_stream_registry(&g_decoder);
CallbackStreams g_callback_streams;
std::mutex probe_mutex;
std::vector<DeviceProbeRecord> probe_results;
std::unordered_set<std::string> probe_keys;
std::atomic<int64_t> last_update_ns{SteadyNowNs()};
ZWP2PStartParams zwp_start_params{};
VideoWindowThreads g_video_windows;

namespace {

// Built last, so destroyed first at unload: ends the video windows (their procedure and message
// loop are this library's code, the window layer is not), stops and disconnects the streams the
// library connected itself, shuts the frame callbacks out, stops the other streams at their SDKs
// (a dlclose unmaps the callbacks' code while the SDKs stay loaded), waits for the callbacks in
// progress, then stops the decoder while the registry, the viewer and the rest still stand. The
// windows go first: a menu command may still start a stream.
struct LibraryShutdown {
  ~LibraryShutdown() {
    CloseVideoWindows();
    // Nobody else knows their handles; the host's streams stay the host's to disconnect.
    for (const StreamIdentity& id : g_stream_registry.OwnStreams()) StopAndDisconnect(id);
    g_closing.store(true);
    g_callback_streams.StopAll();
    while (g_callbacks_in_flight.load() != 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    g_decoder.Stop();
  }
} g_library_shutdown;

}  // namespace

void CallbackStreams::Add(bool p2p, int64_t stream) {
  std::lock_guard<std::mutex> lock(mutex_);
  (p2p ? p2p_ : vnc_).insert(stream);
}

void CallbackStreams::Remove(bool p2p, int64_t stream) {
  std::lock_guard<std::mutex> lock(mutex_);
  (p2p ? p2p_ : vnc_).erase(stream);
}

void CallbackStreams::Clear(bool p2p) {
  std::lock_guard<std::mutex> lock(mutex_);
  (p2p ? p2p_ : vnc_).clear();
}

size_t CallbackStreams::Size() {
  std::lock_guard<std::mutex> lock(mutex_);
  return vnc_.size() + p2p_.size();
}

void CallbackStreams::StopAll() {
  std::unordered_set<int64_t> vnc, p2p;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    vnc.swap(vnc_);
    p2p.swap(p2p_);
  }
  // A stream the host closed at the SDK itself is refused with an error, which changes nothing.
  for (const int64_t s : vnc) VideoNetClient_StreamMediaControl(s, 2);
  for (const int64_t s : p2p) ZWP2PVNClient_StreamMediaControl(s, 2);
}

CallbackScope::CallbackScope() {
  g_callbacks_in_flight.fetch_add(1);
  admitted_ = !g_closing.load();
}

CallbackScope::~CallbackScope() { g_callbacks_in_flight.fetch_sub(1); }

bool LibraryClosing() { return g_closing.load(); }
