// Runs work on a screen's render thread inside a frame, with its GL context current: fonts are
// made there, as the viewer makes them in its init hook.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "screen_fixture.h"
#include "widget.h"

class RenderTask : public Widget {
 public:
  explicit RenderTask(Widget* parent) : Widget(parent) {}
  void Draw(double) override {
    std::vector<std::function<void()>> now;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      now.swap(pending_);
    }
    for (auto& f : now) f();
    std::lock_guard<std::mutex> lock(mutex_);
    done_ += static_cast<int>(now.size());
  }
  // Queues work and waits until a frame has run it.
  bool Run(std::function<void()> work) {
    int target;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      pending_.push_back(std::move(work));
      target = done_ + static_cast<int>(pending_.size());
    }
    return WaitUntil([&] {
      std::lock_guard<std::mutex> lock(mutex_);
      return done_ >= target;
    });
  }

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
  int done_ = 0;
};
