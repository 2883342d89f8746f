// Message delivery: a post picked up by another thread's loop, and a cross-thread send
// (the round trip a host thread pays for SetWindowPos or ShowWindow on the video window).
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "win32.h"

namespace {

std::atomic<long> g_posted{0};

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_APP) return static_cast<LRESULT>(w) + 1;
  if (m == WM_APP + 1) {
    ++g_posted;
    return 0;
  }
  return DefWindowProcW(h, m, w, l);
}

// A window on a thread of its own that pumps until the window goes.
struct Pumped {
  Pumped() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = u"bench_platform";
    RegisterClassW(&wc);
    std::mutex m;
    std::condition_variable cv;
    bool ready = false;
    thread = std::thread([&] {
      HWND h = CreateWindowExW(0, u"bench_platform", u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                               nullptr, nullptr, nullptr);
      {
        std::lock_guard<std::mutex> lock(m);
        hwnd = h;
        ready = true;
        cv.notify_all();
      }
      MSG msg;
      while (h != nullptr && IsWindow(h) && GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    });
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return ready; });
  }
  ~Pumped() {
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    thread.join();
  }
  HWND hwnd = nullptr;
  std::thread thread;
};

void BM_CrossThreadSend(benchmark::State& state) {
  Pumped p;
  if (p.hwnd == nullptr) {
    state.SkipWithError("no X display");
    return;
  }
  WPARAM i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(SendMessageW(p.hwnd, WM_APP, i++, 0));
}
BENCHMARK(BM_CrossThreadSend)->UseRealTime();

void BM_CrossThreadPost(benchmark::State& state) {
  Pumped p;
  if (p.hwnd == nullptr) {
    state.SkipWithError("no X display");
    return;
  }
  const long start = g_posted.load();
  long sent = 0;
  for (auto _ : state) {
    PostMessageW(p.hwnd, WM_APP + 1, 0, 0);
    ++sent;
  }
  while (g_posted.load() - start < sent) std::this_thread::yield();  // all of them delivered
}
BENCHMARK(BM_CrossThreadPost)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
