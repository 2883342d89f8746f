#include "call_log.h"

namespace sdksim {

void CallLog::add(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  text_ += line;
  text_ += '\n';
  if (text_.size() > kMaxBytes) {
    size_t cut = text_.find('\n', text_.size() - kMaxBytes / 2);
    text_.erase(0, cut == std::string::npos ? text_.size() : cut + 1);
  }
}

std::string CallLog::text() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return text_;
}

void CallLog::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  text_.clear();
}

}  // namespace sdksim
