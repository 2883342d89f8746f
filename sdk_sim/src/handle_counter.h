// Login and stream handles: one counter for both SDKs, so no handle is handed out twice unless a
// test asks for one to be reused.
#pragma once

#include <atomic>
#include <cstdint>

#include "sim_export.h"

namespace sdksim {

class SIM_INTERNAL HandleCounter {
 public:
  int nextLogin() { return next_login_.fetch_add(1); }
  // With large handles the value lies above 2^32; its low 32 bits are the counter either way.
  int64_t nextStream() {
    if (const int64_t again = reuse_.exchange(0)) return again;
    const int64_t n = next_stream_.fetch_add(1);
    if (!large_.load()) return n;
    return (static_cast<int64_t>(1 + n % 7) << 32) | n;
  }
  void setLarge(bool on) { large_.store(on); }
  // The next stream gets this handle again; 0 cancels the request.
  void reuseNext(int64_t handle) { reuse_.store(handle); }

 private:
  std::atomic<int> next_login_{1};
  std::atomic<int64_t> next_stream_{1};
  std::atomic<bool> large_{false};
  std::atomic<int64_t> reuse_{0};
};

}  // namespace sdksim
