// Failures armed by tests: the next call of a named SDK function returns a given code.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "sim_export.h"

namespace sdksim {

class SIM_INTERNAL FailPoints {
 public:
  void arm(const std::string& function, int code);
  // The armed code for this call of the function, if any (used up).
  std::optional<int> take(const char* function);
  void clear();

 private:
  std::mutex mutex_;
  std::map<std::string, std::deque<int>, std::less<>> armed_;
};

}  // namespace sdksim
