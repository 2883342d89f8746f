// The library's shared state, built when the library loads (in the order of the definitions in
// library_globals.cpp) and destroyed in reverse order when it unloads. Before anything else is
// destroyed, the video windows and their threads end, the frame callbacks are shut out and the
// decoder's workers are stopped and joined.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "VideoNetClient.h"
#include "ZWP2PVNClient.h"
#include "multi_channel_decoder.h"
#include "render_main_holder.h"
#include "stream_registry.h"
#include "video_window_threads.h"

// The streams whose frame callbacks the library handed to an SDK and has not closed itself.
// Unloading stops them all: once the library's code is unmapped, an SDK thread must not call
// into it. Any thread; the set has its own lock, never held across an SDK call.
class CallbackStreams {
 public:
  void Add(bool p2p, int64_t stream);
  void Remove(bool p2p, int64_t stream);
  // Forgets one SDK's streams (its Stop ended them).
  void Clear(bool p2p);
  // StreamMediaControl(stream, 2) on each, which returns once no callback of it runs.
  void StopAll();
  size_t Size();

 private:
  std::mutex mutex_;
  std::unordered_set<int64_t> vnc_;  // guarded by mutex_
  std::unordered_set<int64_t> p2p_;  // guarded by mutex_
};

extern RenderMainHolder g_render_main;
extern VideoWindowThreads g_video_windows;
extern MultiChannelDecoder g_decoder;
extern StreamRegistry g_stream_registry;
extern CallbackStreams g_callback_streams;
extern std::mutex probe_mutex;
extern std::vector<DeviceProbeRecord> probe_results;
extern std::unordered_set<std::string> probe_keys;
extern std::atomic<int64_t> last_update_ns;
extern ZWP2PStartParams zwp_start_params;

// Brackets the work of an SDK callback. It is refused (admitted() false) once the library has
// begun to unload; unloading waits for the callbacks already admitted.
class CallbackScope {
 public:
  CallbackScope();
  ~CallbackScope();
  CallbackScope(const CallbackScope&) = delete;
  CallbackScope& operator=(const CallbackScope&) = delete;
  bool admitted() const { return admitted_; }

 private:
  bool admitted_;
};

// True once unloading has begun: from then on no frame callback is admitted.
bool LibraryClosing();
