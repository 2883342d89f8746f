// One connected stream of either SDK.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <thread>

#include "VideoNetClient.h"
#include "ZWP2PVNClient.h"
#include "picture_loop.h"
#include "sim_export.h"

namespace sdksim {

class DeliveryWorker;

struct Stream {
  // Fixed at connect.
  int64_t handle = 0;
  SdkKind kind = SdkKind::Vnc;
  int huser = 0;
  int channel = 0;
  int stream_type = 0;
  LoopKey loop_key{};
  std::shared_ptr<DeliveryWorker> worker;

  // Guarded by the worker's mutex.
  VideoNetFrameCallback vnc_callback = nullptr;
  P2PFrameCallback p2p_callback = nullptr;
  void* user = nullptr;
  bool playback = false;
  bool started = false;
  bool closed = false;
  bool in_callback = false;
  std::thread::id callback_thread;
  std::deque<int> injected;  // SDK_SIM_BAD_* kinds

  // Delivery state, under the worker's mutex: the worker thread's, except that a start drops
  // loop so that the next scan begins the stream again from its first frame.
  std::shared_ptr<const EncodedLoop> loop;  // set once the loop is ready after a start
  size_t position = 0;                      // next loop frame
  uint32_t sequence = 0;                    // deliveries since the start
  uint64_t regular = 0;                     // loop frames since the start
  std::chrono::steady_clock::time_point next_due;
  std::chrono::system_clock::time_point wall_base;

  bool hasCallback() const { return vnc_callback || p2p_callback; }
  bool deliverable() const { return started && !closed && hasCallback(); }
};

}  // namespace sdksim
