// The log of SDK and control calls that tests read back.
#pragma once

#include <mutex>
#include <string>

#include "sim_export.h"

namespace sdksim {

class SIM_INTERNAL CallLog {
 public:
  void add(const std::string& line);
  std::string text() const;
  void clear();

 private:
  // Bounded so a long soak cannot grow it without end; the newest lines are kept.
  static constexpr size_t kMaxBytes = 4 << 20;
  mutable std::mutex mutex_;
  std::string text_;
};

}  // namespace sdksim
