// Encoded loops, one per (codec, size, colour, frame rate) for the whole process, encoded on
// first request by a few encoder threads so that connects never wait for the encoder (and a
// wall of new streams does not run dozens of encoders at once).
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "picture_loop.h"

namespace sdksim {

class SIM_INTERNAL LoopCache {
 public:
  ~LoopCache();
  void request(const LoopKey& key);
  // The loop once it is encoded; null while it is pending or when its encoding failed.
  std::shared_ptr<const EncodedLoop> peek(const LoopKey& key);
  // Requests the loop and waits for it: kOk or kErrEncoder.
  int prepare(const LoopKey& key);

 private:
  struct Entry {
    std::shared_ptr<const EncodedLoop> loop;
    bool done = false;
  };
  void requestLocked(const LoopKey& key);
  void encodeQueued();

  static constexpr size_t kMaxEncoders = 4;
  std::mutex mutex_;
  std::condition_variable ready_;   // an entry is done
  std::condition_variable queued_;  // the queue has a key or the cache is closing
  std::map<LoopKey, Entry> entries_;
  std::deque<LoopKey> queue_;
  bool quit_ = false;
  // Started on demand and kept until the cache ends: a thread per request would leave each
  // finished one's stack mapped until its join.
  std::vector<std::thread> encoders_;
};

}  // namespace sdksim
