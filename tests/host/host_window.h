// What the host test programs share: a host's window with its own message loop, whose
// procedure forwards keys and characters to the screen and leaves the rest to the toolkit's
// ready-made procedure, the projection a host's draw hook sets, a wait for a condition and a
// colour comparison.
#pragma once

#include <GL/gl.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "gx_wrappers.h"
#include "win32.h"

namespace host_test {

inline bool WaitUntil(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The host draws with its own projection, as the video wall does: y up from the bottom left,
// translated so that y = 0 is the window's top and widgets' negative y runs downwards. The
// frame starts black.
inline void ClearAndProjectFromTheTopLeft(const Size2D& size) {
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glViewport(0, 0, static_cast<int>(size.width), static_cast<int>(size.height));
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, size.width, 0, size.height, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslated(0, size.height, 0);
}

// Colours within 40 of each other in every channel: linear filtering blends neighbours.
inline bool Near(unsigned long got, unsigned long want) {
  for (int shift = 0; shift <= 16; shift += 8) {
    const int a = static_cast<int>(got >> shift & 0xFF), b = static_cast<int>(want >> shift & 0xFF);
    if (a - b > 40 || b - a > 40) return false;
  }
  return true;
}

// The host's window procedure: keys and characters go to the screen as a host forwards them;
// everything else takes the toolkit's ready-made procedure.
inline LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* host = reinterpret_cast<SOpenGl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (host && message == WM_KEYDOWN) {
    const bool special = wParam == 13 || wParam == 35 || wParam == 36 ||
                         (wParam >= 37 && wParam <= 40) || wParam == 46;
    host->GlKeyEvent(special ? KeyEvent_SpecialKey : KeyEvent_KeyDown, 0, 0,
                     static_cast<int>(wParam));
    return 0;
  }
  if (host && message == WM_CHAR) {
    host->GlKeyEvent(KeyEvent_CharInput, 0, 0, static_cast<int>(wParam));
    return 0;
  }
  return SOpenGl::GlWindowProc(hwnd, message, wParam, lParam);
}

// The host's window at the screen's top-left corner, with its message loop on a thread of its
// own (the loop ends when the window is destroyed).
class HostWindow {
 public:
  HostWindow(int width, int height, SOpenGl* host) {
    std::mutex m;
    std::condition_variable cv;
    bool ready = false;
    thread_ = std::thread([&] {
      static const ATOM registered = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = u"gx_host_window";
        return RegisterClassW(&wc);
      }();
      (void)registered;
      HWND made = CreateWindowExW(0, u"gx_host_window", u"host", WS_POPUP | WS_VISIBLE, 0, 0, width,
                                  height, nullptr, nullptr, GetModuleHandleW(nullptr), host);
      {
        // Notified under the lock: the constructor destroys cv as soon as it sees ready.
        std::lock_guard<std::mutex> lock(m);
        hwnd = made;
        ready = true;
        cv.notify_all();
      }
      MSG msg;
      while (made && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    });
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return ready; });
  }
  ~HostWindow() {
    if (hwnd) PostMessageW(hwnd, WM_CLOSE, 0, 0);
    thread_.join();
  }
  HWND hwnd = nullptr;

 private:
  std::thread thread_;
};

}  // namespace host_test
