/*
 * Blocks a named call inside pass until a test lets it go, keeping each name's state in one map
 * under one mutex. A single condition variable serves both directions: it tells the test that a
 * call has arrived, and the call that it may leave.
 */
#include "hold_points.h"

#include <chrono>

namespace sdksim {

void HoldPoints::arm(const std::string& function) {
  std::lock_guard<std::mutex> lock(mutex_);
  points_[function] = State::Armed;
}

void HoldPoints::pass(const char* function) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto it = points_.find(std::string_view(function));
  if (it == points_.end() || it->second != State::Armed) return;
  it->second = State::Holding;
  changed_.notify_all();
  // The entry is looked up again on each wake, because clear may have erased it and left the first
  // iterator dangling.
  changed_.wait(lock, [&] {
    auto held = points_.find(std::string_view(function));
    return held == points_.end() || held->second == State::Released;
  });
  // Erasing the entry limits the hold to one call; later calls pass until arm is used again.
  points_.erase(std::string(function));
  changed_.notify_all();
}

bool HoldPoints::waitHeld(const std::string& function, int timeout_ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
    auto it = points_.find(function);
    return it != points_.end() && it->second == State::Holding;
  });
}

void HoldPoints::release(const std::string& function) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = points_.find(function);
  if (it == points_.end()) return;
  if (it->second == State::Armed) {
    points_.erase(it);
  } else {
    it->second = State::Released;
  }
  changed_.notify_all();
}

void HoldPoints::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  points_.clear();
  changed_.notify_all();
}

}  // namespace sdksim
