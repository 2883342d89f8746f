// Windows on threads of their own that record the messages they receive, and waits with
// time-outs: the part of the window-layer test helpers that needs no X header, so that tests
// which also include the toolkit's widgets (whose Window class Xlib's would clash with) can use it.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "private_display.h"
#include "win32.h"
#include "window_test_seam.h"

namespace platform_tests {

constexpr auto kWait = std::chrono::seconds(10);

struct Received {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  std::thread::id thread;
  SHORT menu_key_state;  // GetKeyState(VK_MENU) while the message was processed
  SHORT caps_key_state;  // GetKeyState(VK_CAPITAL) likewise
};

// Every window test runs on a display: an X server of the test process's own (see
// private_display.h).
inline bool HasDisplay() {
  UsePrivateDisplay();
  return platform_test::XDisplayOfProcess() != nullptr;
}

#define REQUIRE_DISPLAY() ASSERT_TRUE(::platform_tests::HasDisplay()) << "no X display"

// Messages recorded by window procedures, awaited by the test thread. A handler, when set,
// answers messages before the default handling.
class MessageLog {
 public:
  void Add(const Received& r) {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.push_back(r);
    changed_.notify_all();
  }
  std::vector<Received> Snapshot() {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.clear();
  }
  // Waits until pred holds on the log; false after the time-out.
  bool WaitFor(const std::function<bool(const std::vector<Received>&)>& pred,
               std::chrono::milliseconds timeout = kWait) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return pred(log_); });
  }
  bool WaitForMessage(UINT message, int count = 1, std::chrono::milliseconds timeout = kWait) {
    return WaitFor([&](const std::vector<Received>& l) { return Count(l, message) >= count; },
                   timeout);
  }
  static int Count(const std::vector<Received>& l, UINT message) {
    int n = 0;
    for (const Received& r : l) n += r.message == message;
    return n;
  }
  // The recorded messages that are among `of`, in order.
  std::vector<Received> Only(std::initializer_list<UINT> of) {
    std::vector<Received> out;
    for (const Received& r : Snapshot()) {
      for (UINT m : of) {
        if (r.message == m) out.push_back(r);
      }
    }
    return out;
  }
  std::vector<UINT> Sequence(std::initializer_list<UINT> of) {
    std::vector<UINT> out;
    for (const Received& r : Only(of)) out.push_back(r.message);
    return out;
  }

  using Handler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>;
  // The handler may be changed while the window's thread is receiving messages.
  void SetHandler(Handler h) {
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(h);
  }
  Handler GetHandler() {
    std::lock_guard<std::mutex> lock(mutex_);
    return handler_;
  }
  bool quit_on_destroy = false;  // ends the thread's loop when the window goes

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Received> log_;
  Handler handler_;
};

// Window procedure of the recording class: logs, lets the handler answer, may end its thread's
// loop when destroyed; Alt+F4 does not close it (as the video window).
inline LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* log = reinterpret_cast<MessageLog*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (log != nullptr) {
    log->Add(Received{hwnd, msg, wParam, lParam, std::this_thread::get_id(), GetKeyState(VK_MENU),
                      GetKeyState(VK_CAPITAL)});
    LRESULT result = 0;
    const MessageLog::Handler handler = log->GetHandler();
    if (handler && handler(hwnd, msg, wParam, lParam, &result)) return result;
  }
  switch (msg) {
    case WM_DESTROY:
      if (log != nullptr && log->quit_on_destroy) PostQuitMessage(0);
      return 0;
    case WM_SYSKEYDOWN:
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

inline const WCHAR* RecordingClass() {
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = u"platform_test_recording";
    return RegisterClassW(&wc) != 0;
  }();
  (void)registered;
  return u"platform_test_recording";
}

// A thread with a message loop that runs work handed to it (through a hidden window of its
// own, so the work runs inside its GetMessageW, as sent messages do).
class PumpThread {
 public:
  PumpThread() {
    std::mutex m;
    std::condition_variable cv;
    bool ready = false;
    control_log_.quit_on_destroy = true;
    control_log_.SetHandler([](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
      if (msg != WM_APP) return false;
      (*reinterpret_cast<std::function<void()>*>(lParam))();
      *result = 0;
      return true;
    });
    thread_ = std::thread([&] {
      HWND control = CreateWindowExW(0, RecordingClass(), u"control", WS_OVERLAPPED, 0, 0, 1, 1,
                                     nullptr, nullptr, GetModuleHandleW(nullptr), &control_log_);
      {
        std::lock_guard<std::mutex> lock(m);
        control_ = control;
        id = std::this_thread::get_id();
        ready = true;
        cv.notify_all();
      }
      MSG msg;
      while (control != nullptr && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    });
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return ready; });
  }
  ~PumpThread() {
    if (control_ != nullptr) PostMessageW(control_, WM_CLOSE, 0, 0);
    thread_.join();
  }
  // Runs fn on this thread and waits for it.
  void Run(std::function<void()> fn) {
    SendMessageW(control_, WM_APP, 0, reinterpret_cast<LPARAM>(&fn));
  }
  // Runs fn on this thread without waiting (it may enter a modal loop).
  void Start(std::function<void()> fn) {
    auto* heap = new std::function<void()>([fn] { fn(); });
    started_.push_back(std::unique_ptr<std::function<void()>>(heap));
    PostMessageW(control_, WM_APP, 0, reinterpret_cast<LPARAM>(heap));
  }
  HWND Create(MessageLog* log, DWORD style, int x, int y, int w, int h, HWND parent = nullptr) {
    HWND out = nullptr;
    Run([&] {
      out = CreateWindowExW(0, RecordingClass(), u"test", style, x, y, w, h, parent, nullptr,
                            GetModuleHandleW(nullptr), log);
    });
    return out;
  }

  std::thread::id id;

 private:
  MessageLog control_log_;
  HWND control_ = nullptr;
  std::vector<std::unique_ptr<std::function<void()>>> started_;
  std::thread thread_;
};

// A shown top-level recording window on a pump thread of its own.
class WindowThread {
 public:
  WindowThread(int x, int y, int width, int height) {
    hwnd = pump.Create(&log, WS_OVERLAPPED, x, y, width, height);
    pump.Run([this] { ShowWindow(hwnd, SW_SHOW); });
    id = pump.id;
  }
  ~WindowThread() {
    pump.Run([this] { DestroyWindow(hwnd); });
  }
  // Waits for the first paint, so the window is on the screen.
  bool WaitMapped() { return log.WaitForMessage(WM_PAINT); }

  MessageLog log;
  PumpThread pump;
  HWND hwnd = nullptr;
  std::thread::id id;
};

}  // namespace platform_tests
