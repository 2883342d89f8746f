// A pacing thread that delivers the frames of its share of an SDK's streams on the steady clock.
// A stream belongs to one worker for its whole life, so its frames come in order and never two
// at once; the worker's mutex guards the streams' callback and delivery state.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "loop_cache.h"
#include "stream.h"

namespace sdksim {

struct DeliveryContext {
  LoopCache& loops;
  std::atomic<bool> poison{false};
  std::atomic<int64_t> delivered{0};
};

// The SDK whose callback the calling thread is running, or null.
SIM_INTERNAL const void* callbackOwner();
// Marks the calling thread as one of owner's callback threads.
void setCallbackOwner(const void* owner);

class SIM_INTERNAL DeliveryWorker {
 public:
  DeliveryWorker(DeliveryContext& context, const void* owner);
  ~DeliveryWorker();
  DeliveryWorker(const DeliveryWorker&) = delete;
  DeliveryWorker& operator=(const DeliveryWorker&) = delete;

  void attach(const std::shared_ptr<Stream>& stream);
  int setCallback(Stream& stream, VideoNetFrameCallback vnc, P2PFrameCallback p2p, void* user,
                  bool playback);
  // 1 start, 2 stop; a stop returns once no callback of the stream runs (unless called from
  // that very callback).
  int control(Stream& stream, int command);
  // Stops the stream for good and drops it from the worker.
  int close(Stream& stream);
  int inject(Stream& stream, int kind, int count);
  // Ends the thread; every stream must have been closed.
  void shutdown();

 private:
  void run();
  void stopLocked(std::unique_lock<std::mutex>& lock, Stream& stream);
  // Delivers the stream's next frame; called with the lock held, releases it around the callback.
  void deliver(std::unique_lock<std::mutex>& lock, Stream& stream);
  void fillBad(int kind, const Stream& stream, std::vector<uint8_t>& out);

  DeliveryContext& context_;
  const void* owner_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable idle_;  // a callback has returned
  std::vector<std::shared_ptr<Stream>> streams_;
  bool quit_ = false;
  std::vector<uint8_t> scratch_;  // payload copy for poisoning and bad frames (worker thread only)
  std::mt19937 random_{12345};
  std::thread thread_;
};

}  // namespace sdksim
