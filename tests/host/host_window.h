// What the host test programs share: a host's window with its own message loop, whose
// procedure forwards keys and characters to the screen and leaves the rest to the toolkit's
// ready-made procedure, and a wait for a condition.
#pragma once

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
