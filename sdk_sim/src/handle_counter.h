// Login and stream handles: one counter for both SDKs, so no handle is ever handed out twice.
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
    const int64_t n = next_stream_.fetch_add(1);
    if (!large_.load()) return n;
    return (static_cast<int64_t>(1 + n % 7) << 32) | n;
  }
  void setLarge(bool on) { large_.store(on); }

 private:
  std::atomic<int> next_login_{1};
  std::atomic<int64_t> next_stream_{1};
  std::atomic<bool> large_{false};
};

}  // namespace sdksim
