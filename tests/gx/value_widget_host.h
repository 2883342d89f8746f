// A hosted screen for widget tests: real window messages for the pointer (sent to the window
// procedure of the host class), the host's key entry for keys, and a probe of the drawn frame.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

#include "gl_test_host.h"

class WidgetScreen {
 public:
  WidgetScreen(int w, int h) : hosted_(w, h) {}

  bool Start() {
    if (!hosted_.Ready()) return false;
    auto lock = hosted_.host.LockUi();
    tasks_ = std::make_unique<TaskWidget>(Root());
    probe_ = std::make_unique<ProbeWidget>(Root());
    return true;
  }
  ~WidgetScreen() {
    hosted_.host.Delete_GL();  // joins the render thread before the widgets go
  }

  Widget* Root() { return hosted_.host.GetDC(); }
  GlRender* Screen() { return hosted_.host.Screen(); }
  std::unique_lock<std::recursive_mutex> Lock() { return hosted_.host.LockUi(); }

  // Makes a widget on the screen under the UI lock, below the probe so the probe still reads
  // the frame last. The screen keeps it until Remove or its own end.
  template <typename W, typename... Args>
  W* Add(Args&&... args) {
    auto lock = Lock();
    auto w = std::make_unique<W>(Root(), std::forward<Args>(args)...);
    std::vector<Widget*>& c = Root()->children;
    c.erase(std::find(c.begin(), c.end(), probe_.get()));
    c.push_back(probe_.get());
    W* raw = w.get();
    owned_.push_back(std::move(w));
    return raw;
  }
  // Takes a widget out of the tree, then frees it.
  void Remove(Widget* w) {
    auto lock = Lock();
    Screen()->removeWidget(w);
    owned_.erase(std::remove_if(owned_.begin(), owned_.end(),
                                [&](const std::unique_ptr<Widget>& o) { return o.get() == w; }),
                 owned_.end());
  }

  // The pointer reaches widgets one pixel right of and two below the window point, so these
  // aim at widget point (x, y).
  void Move(int x, int y) { Send(WM_MOUSEMOVE, x, y); }
  void Press() { Send(WM_LBUTTONDOWN, last_.x, last_.y); }
  void Release() { Send(WM_LBUTTONUP, last_.x, last_.y); }
  void Key(KeyEvent e, int value) { hosted_.host.GlKeyEvent(e, 0, 0, value); }

  // Runs fn inside a frame, on the render thread with the context current, and waits for it.
  bool InFrame(std::function<void()> fn) {
    {
      auto lock = Lock();
      tasks_->Post(std::move(fn));
    }
    return WaitUntil([&] { return tasks_->Idle(); });
  }

  bool Fresh() { return probe_->Fresh(); }
  std::tuple<int, int, int> At(int x, int y) { return probe_->At(x, y); }

 private:
  void Send(UINT message, int x, int y) {
    last_ = glm::ivec2(x, y);
    SendMessageW(hosted_.window.hwnd, message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0,
                 MAKELPARAM(x - 1, y - 2));
  }

  // Runs posted work when the frame draws it.
  class TaskWidget : public Widget {
   public:
    explicit TaskWidget(Widget* parent) : Widget(parent) {}
    void Post(std::function<void()> fn) {
      std::lock_guard<std::mutex> lock(mutex_);
      tasks_.push_back(std::move(fn));
    }
    bool Idle() {
      std::lock_guard<std::mutex> lock(mutex_);
      return tasks_.empty();
    }
    void Draw(double) override {
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto& fn : tasks_) fn();
      tasks_.clear();
    }

   private:
    std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
  };

  Hosted hosted_;
  std::unique_ptr<TaskWidget> tasks_;
  std::unique_ptr<ProbeWidget> probe_;
  std::vector<std::unique_ptr<Widget>> owned_;
  glm::ivec2 last_{0, 0};
};
