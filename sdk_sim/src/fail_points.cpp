#include "fail_points.h"

namespace sdksim {

void FailPoints::arm(const std::string& function, int code) {
  std::lock_guard<std::mutex> lock(mutex_);
  armed_[function].push_back(code);
}

std::optional<int> FailPoints::take(const char* function) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = armed_.find(std::string_view(function));
  if (it == armed_.end()) return std::nullopt;
  int code = it->second.front();
  it->second.pop_front();
  if (it->second.empty()) armed_.erase(it);
  return code;
}

void FailPoints::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  armed_.clear();
}

}  // namespace sdksim
