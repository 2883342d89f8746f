// Calls held by tests: the next call of a named SDK function waits before it runs until the test
// lets it go, so a test can act while the library is inside that call.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

#include "sim_export.h"

namespace sdksim {

class SIM_INTERNAL HoldPoints {
 public:
  void arm(const std::string& function);
  // Waits here while the call is held; returns at once for a function not armed.
  void pass(const char* function);
  // True once a call of function waits in pass (false after timeout_ms).
  bool waitHeld(const std::string& function, int timeout_ms);
  void release(const std::string& function);
  // Lets every held call go and disarms the rest.
  void clear();

 private:
  enum class State { Armed, Holding, Released };
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, State, std::less<>> points_;  // guarded by mutex_
};

}  // namespace sdksim
