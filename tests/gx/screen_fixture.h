// A started screen without a window: its render thread runs frames without a context, which is
// enough for input routing, lifecycle and locking tests.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "gx_gl.h"

// Polls a condition until it holds or the time-out passes (generous for a loaded machine).
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Starts a screen with an empty init callback and waits until it is ready.
inline bool StartHeadless(GlRender& screen, int width, int height) {
  screen.GlResize(width, height);
  screen.SetCallBackGlInit([] {});
  screen.GlStart(false);
  return WaitUntil([&] { return screen.IsReady(); });
}
