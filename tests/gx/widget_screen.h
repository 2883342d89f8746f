// A shown screen on a private X server, driven by real pointer input through XTest, for the
// widget classes: widgets are made as the creators make them (owned by the screen's device),
// clicks travel X -> window procedure -> screen -> widgets, and frames are read back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <tuple>
#include <utility>

#include "gl_device.h"
#include "gl_test_host.h"
#include "gx_font.h"
#include "gx_image.h"
#include "real_input.h"
#include "private_display.h"
#include "render_task.h"

using Rgb = std::tuple<int, int, int>;

// A solid BGRA image of 2 x 2 pixels, as a decoded file gives.
inline std::unique_ptr<gxImage> SolidImage(unsigned char r, unsigned char g, unsigned char b) {
  auto image = std::make_unique<gxImage>();
  image->width = 2;
  image->height = 2;
  image->bpp = 32;
  for (int i = 0; i < 4; ++i) image->pixels.insert(image->pixels.end(), {b, g, r, 255});
  return image;
}

class WidgetScreen : public ::testing::Test {
 protected:
  static constexpr int kWidth = 400, kHeight = 300;

  void SetUp() override {
    ASSERT_TRUE(platform_tests::UsePrivateDisplay()) << "no private X server";
    ASSERT_TRUE(real_input::RealInputAvailable()) << "XTest is missing";
    hosted_ = std::make_unique<Hosted>(kWidth, kHeight);
    ASSERT_TRUE(hosted_->Ready());
    auto lock = Host().LockUi();
    probe_ = Make<ProbeWidget>(Screen());
    task_ = Make<RenderTask>(Screen());
  }
  void TearDown() override { hosted_.reset(); }

  TestHost& Host() { return hosted_->host; }
  GlRender* Screen() { return Host().Screen(); }
  gxGLDevice& Device() {
    std::lock_guard<std::recursive_mutex> lock(RegistryMutex());
    for (const auto& d : vec_gl_device)
      if (d->gl.get() == Host().Get()) return *d;
    ADD_FAILURE() << "the screen has no device";
    return *vec_gl_device.front();
  }

  // Made under the UI lock and owned by the screen's device, as the flat creators do.
  template <typename T, typename... Args>
  T* Make(Args&&... args) {
    auto lock = Host().LockUi();
    auto widget = std::make_shared<T>(std::forward<Args>(args)...);
    std::lock_guard<std::recursive_mutex> registry(RegistryMutex());
    Device().ui_list.push_back(widget);
    return widget.get();
  }

  // A font of the fixed list, made on the render thread and owned by the screen's device.
  gxFont* Font(int index) {
    gxFont* font = nullptr;
    EXPECT_TRUE(task_->Run([&] {
      auto made = std::make_shared<gxFont>(index);
      std::lock_guard<std::recursive_mutex> registry(RegistryMutex());
      Device().ui_list.push_back(made);
      font = made.get();
    }));
    return font;
  }

  // Runs the window's messages on this thread (the window's own) until the condition holds.
  bool PumpUntil(const std::function<bool()>& done) {
    return WaitUntil([&] {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      return done();
    });
  }
  size_t EventsSeen(KeyEvent event) {
    std::lock_guard<std::mutex> lock(Host().keysMutex);
    return std::count_if(Host().keys.begin(), Host().keys.end(),
                         [&](const auto& k) { return std::get<0>(k) == event; });
  }
  // One real X event, returned once the screen has routed it.
  void Send(KeyEvent event, const std::function<void()>& act) {
    const size_t before = EventsSeen(event);
    act();
    ASSERT_TRUE(PumpUntil([&] { return EventsSeen(event) > before; }));
  }
  void MoveTo(int x, int y) {
    if (pointer_ == glm::ivec2(x, y)) return;
    pointer_ = glm::ivec2(x, y);
    Send(KeyEvent_MouseMove, [&] { real_input::MovePointer(x, y); });
  }
  void Press(int x, int y, unsigned button = 1) {
    MoveTo(x, y);
    Send(button == 1 ? KeyEvent_LButtonDown : KeyEvent_RButtonDown,
         [&] { real_input::PressButton(button, true); });
  }
  void Release(int x, int y, unsigned button = 1) {
    MoveTo(x, y);
    Send(button == 1 ? KeyEvent_LButtonUp : KeyEvent_RButtonUp,
         [&] { real_input::PressButton(button, false); });
  }
  void Click(int x, int y, unsigned button = 1) {
    Press(x, y, button);
    Release(x, y, button);
  }

  // A frame drawn after every change made so far, with the probe drawn last.
  void Capture() {
    {
      auto lock = Host().LockUi();
      auto& c = Screen()->children;
      c.erase(std::remove(c.begin(), c.end(), probe_), c.end());
      c.push_back(probe_);
    }
    ASSERT_TRUE(probe_->Fresh());
  }
  Rgb At(int x, int y) { return probe_->At(x, y); }
  // Pixels of the last capture inside a window rectangle brighter than black, and their bounds.
  struct Ink {
    int count = 0;
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  };
  Ink InkIn(int x, int y, int w, int h, int threshold = 100) {
    Ink ink;
    for (int py = y; py < y + h; ++py)
      for (int px = x; px < x + w; ++px) {
        const Rgb c = At(px, py);
        if (std::get<0>(c) + std::get<1>(c) + std::get<2>(c) < threshold) continue;
        ++ink.count;
        ink.left = std::min(ink.left, px);
        ink.right = std::max(ink.right, px);
        ink.top = std::min(ink.top, py);
        ink.bottom = std::max(ink.bottom, py);
      }
    return ink;
  }

  ProbeWidget* probe_ = nullptr;
  RenderTask* task_ = nullptr;

 private:
  std::unique_ptr<Hosted> hosted_;
  glm::ivec2 pointer_{-1, -1};
};
