#include "rate_limited_log.h"

#include <chrono>

bool RateLimiter::Allow() {
  const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
  int64_t next = nextAllowedNs_.load(std::memory_order_relaxed);
  return now >= next &&
         nextAllowedNs_.compare_exchange_strong(next, now + intervalNs_, std::memory_order_relaxed);
}
