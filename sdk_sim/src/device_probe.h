// The VideoNetClient device probe: about once a second, one report per probe-visible recorder.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "VideoNetClient.h"
#include "network.h"

namespace sdksim {

class SIM_INTERNAL DeviceProbe {
 public:
  DeviceProbe(Network& network, const void* owner);
  ~DeviceProbe();

  int start(VideoNetProbeCallback callback);
  // Returns once no report runs or follows (at once when called from a report).
  int stop();

  static DeviceProbeRecord report(const SdkSimRecorder& recorder);

 private:
  void run(VideoNetProbeCallback callback);
  void joinLocked(std::unique_lock<std::mutex>& lock);

  Network& network_;
  const void* owner_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable joined_;
  bool running_ = false;  // between start and stop
  bool quit_ = false;
  bool joining_ = false;  // a stop waits for the thread with the lock released
  std::thread thread_;
  std::thread::id probe_thread_;
};

}  // namespace sdksim
