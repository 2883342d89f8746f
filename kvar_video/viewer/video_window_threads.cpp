#include "video_window_threads.h"

#include <algorithm>
#include <system_error>
#include <utility>

bool VideoWindowThreads::Start(std::function<void()> body, std::function<void()> close) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) return false;
  ReapLocked();
  auto entry = std::make_unique<Entry>();
  entry->close = std::move(close);
  Entry* const e = entry.get();
  try {
    entry->thread = std::thread([e, body = std::move(body)] {
      body();
      e->ended.store(true);
    });
  } catch (const std::system_error&) {
    return false;
  }
  entries_.push_back(std::move(entry));
  return true;
}

void VideoWindowThreads::ReapLocked() {
  for (auto& e : entries_) {
    if (e->ended.load() && e->thread.joinable()) e->thread.join();
  }
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [](const auto& e) { return !e->thread.joinable(); }),
                 entries_.end());
}

void VideoWindowThreads::CloseAll() {
  std::vector<std::unique_ptr<Entry>> entries;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    entries.swap(entries_);
  }
  for (auto& e : entries) {
    if (!e->ended.load()) e->close();
  }
  for (auto& e : entries) {
    if (!e->thread.joinable()) continue;
    // A process that exits from a window's own thread: that thread cannot wait for itself.
    if (e->thread.get_id() == std::this_thread::get_id()) {
      e->thread.detach();
    } else {
      e->thread.join();
    }
  }
}
