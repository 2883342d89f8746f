// A hosted screen for widget tests: real window messages for the pointer (sent to the window
// procedure of the host class), the host's key entry for keys, and a probe of the drawn frame.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>

#include "gl_test_host.h"

class WidgetScreen {
 public:
  WidgetScreen(int w, int h) : hosted_(w, h) {}

  bool Start() {
    if (!hosted_.Ready()) return false;
    auto lock = hosted_.host.LockUi();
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

  bool Fresh() { return probe_->Fresh(); }
  std::tuple<int, int, int> At(int x, int y) { return probe_->At(x, y); }

 private:
  void Send(UINT message, int x, int y) {
    last_ = glm::ivec2(x, y);
    SendMessageW(hosted_.window.hwnd, message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0,
                 MAKELPARAM(x - 1, y - 2));
  }

  Hosted hosted_;
  std::unique_ptr<ProbeWidget> probe_;
  std::vector<std::unique_ptr<Widget>> owned_;
  glm::ivec2 last_{0, 0};
};
