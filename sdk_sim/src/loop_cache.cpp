/*
 * Hands keys from request and prepare through a queue to at most four encoder threads, which store
 * the results in the entry map. One mutex guards the entries, the queue and the quit flag, and it
 * is released while a loop is being encoded.
 */
#include "loop_cache.h"

#include <cstdio>

#include "sim_export.h"

namespace sdksim {

LoopCache::~LoopCache() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;  // what is still queued is not wanted any more
  }
  queued_.notify_all();
  // A thread in the middle of an encoding finishes it before it sees quit_, so the join can take
  // that long.
  for (auto& t : encoders_) t.join();
}

void LoopCache::requestLocked(const LoopKey& key) {
  // An entry exists from the first request on, so a repeated key is not queued twice, and a failed
  // encoding is not tried again.
  if (entries_.count(key)) return;
  entries_[key];
  queue_.push_back(key);
  if (encoders_.size() < kMaxEncoders) encoders_.emplace_back([this] { encodeQueued(); });
  queued_.notify_one();
}

void LoopCache::encodeQueued() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    queued_.wait(lock, [&] { return quit_ || !queue_.empty(); });
    if (quit_) return;
    const LoopKey key = queue_.front();
    queue_.pop_front();
    lock.unlock();
    std::string error;
    auto loop = encodeLoop(key, &error);
    if (!loop) std::fprintf(stderr, "sdk_sim: %s (%dx%d)\n", error.c_str(), key.width, key.height);
    lock.lock();
    Entry& e = entries_[key];
    e.loop = std::move(loop);
    e.done = true;
    // Callers of prepare may be waiting for different keys, so all of them wake and check their
    // own entry.
    ready_.notify_all();
  }
}

void LoopCache::request(const LoopKey& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  requestLocked(key);
}

std::shared_ptr<const EncodedLoop> LoopCache::peek(const LoopKey& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : it->second.loop;
}

int LoopCache::prepare(const LoopKey& key) {
  std::unique_lock<std::mutex> lock(mutex_);
  requestLocked(key);
  ready_.wait(lock, [&] { return entries_[key].done; });
  return entries_[key].loop ? kOk : kErrEncoder;
}

}  // namespace sdksim
