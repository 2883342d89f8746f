// Lets a repeated console line through at most once per interval, so a broken stream cannot
// flood the console from the frame path.
#pragma once

#include <atomic>
#include <cstdint>

class RateLimiter {
 public:
  explicit RateLimiter(int64_t intervalMs = 1000) : intervalNs_(intervalMs * 1000000) {}
  // True when the line may print now.
  bool Allow();

 private:
  const int64_t intervalNs_;
  std::atomic<int64_t> nextAllowedNs_{0};
};
