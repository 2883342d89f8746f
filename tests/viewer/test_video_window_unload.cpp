// Unloading the library (dlclose) while its video windows are open, one inside a host window with
// the viewer's screen drawing on it: the windows, their threads and their class go before the
// library's code does, so no message reaches unmapped code, and the host's windows stay. The
// library is loaded by path; this binary has no copy of its own.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "message_log.h"
#include "thread_count.h"
#include "thread_gl_context.h"

namespace {

using platform_tests::MessageLog;
using platform_tests::WindowThread;

constexpr char16_t kVideoClass[] = u"kvar_video";

bool WaitUntil(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

bool Mapped(const char* name) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find(name) != std::string::npos) return true;
  }
  return false;
}

// Keeps loaded every library that loading kvar_video brings in from outside the build (FFmpeg,
// OpenCV and what they pull in), as a host that uses them too would: an unload then unmaps this
// project's code alone, and what those libraries keep until their own unload is theirs.
bool PinThirdPartyLibraries() {
  void* library = dlopen(KV_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  if (!library) return false;
  std::vector<std::string> loaded;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* list) {
        if (info->dlpi_name && info->dlpi_name[0])
          static_cast<std::vector<std::string>*>(list)->push_back(info->dlpi_name);
        return 0;
      },
      &loaded);
  const std::string ours =
      std::string(KV_LIBRARY_PATH).substr(0, std::string(KV_LIBRARY_PATH).rfind('/'));
  for (const std::string& path : loaded) {
    if (path.compare(0, ours.size(), ours) != 0)
      dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  }
  return dlclose(library) == 0 && !Mapped("libkvar_video.so");
}

// Mirrors the exported statistics record of kvar_video.h.
struct Stats {
  int64_t values[11];
  int64_t framesDrawn() const { return values[6]; }
};

struct Library {
  void* handle = nullptr;
  HWND (*windowCreate)() = nullptr;
  HWND (*windowCreateMFC)() = nullptr;
  void (*glCreate)() = nullptr;
  void (*glStart)(HWND) = nullptr;
  int (*getStats)(Stats*) = nullptr;

  template <typename F>
  bool Find(F* f, const char* name) {
    *f = reinterpret_cast<F>(dlsym(handle, name));
    return *f != nullptr;
  }
  bool Load() {
    handle = dlopen(KV_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    return handle && Find(&windowCreate, "kvWindowCreate") &&
           Find(&windowCreateMFC, "kvWindowCreateMFC") && Find(&glCreate, "kvVideoGLCreate") &&
           Find(&glStart, "kvVideoGLStart") && Find(&getStats, "kvVideoGetStats");
  }
};

// Whether a window procedure's code lies in the loaded library.
bool InLibrary(const Library& lib, HWND hwnd) {
  Dl_info proc{}, exported{};
  const auto p = reinterpret_cast<void*>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
  return p && dladdr(p, &proc) && dladdr(reinterpret_cast<void*>(lib.windowCreate), &exported) &&
         proc.dli_fbase == exported.dli_fbase;
}

std::vector<HWND> Descendants(HWND parent) {
  std::vector<HWND> out;
  EnumChildWindows(
      parent,
      [](HWND h, LPARAM list) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&out));
  return out;
}

LRESULT CALLBACK ProbeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Whether the video window class is gone: only then can another procedure take its name.
bool ClassGone() {
  WNDCLASSW probe{};
  probe.lpfnWndProc = ProbeProc;
  probe.lpszClassName = kVideoClass;
  if (!RegisterClassW(&probe)) return false;
  UnregisterClassW(kVideoClass, nullptr);
  return true;
}

// The software GL starts its worker threads with the process's first context and keeps them: a
// context made and deleted here, so that they are counted before the library comes.
void WarmUpGl(HWND window) {
  ThreadGlContext context(window);
  EXPECT_TRUE(context.current());
}

TEST(VideoWindowUnload, UnloadingTakesTheWindowsTheirThreadsAndTheirClassAndLeavesTheHosts) {
  REQUIRE_DISPLAY();
  ASSERT_TRUE(PinThirdPartyLibraries());
  // The logs outlive the host window, whose destruction takes its descendants along.
  MessageLog childLog, overlayLogs[2];
  WindowThread host(0, 0, 400, 300);
  ASSERT_TRUE(host.WaitMapped());
  HWND child = host.pump.Create(&childLog, WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, host.hwnd);
  ASSERT_NE(child, nullptr);
  WarmUpGl(host.hwnd);
  const int threadsBefore = SettledThreadCount();

  // The second load registers the class afresh: its windows run the new library's procedure.
  for (int load = 1; load <= 2; ++load) {
    const std::string r = "load " + std::to_string(load) + ": ";
    Library lib;
    ASSERT_TRUE(lib.Load()) << r << dlerror();
    HWND video = lib.windowCreate();
    HWND mfc = lib.windowCreateMFC();
    ASSERT_NE(video, nullptr) << r;
    ASSERT_NE(mfc, nullptr) << r;
    ASSERT_EQ(GetParent(video), child) << r;
    // A window of the host's inside the video window, owned by the thread that will unload.
    MessageLog& overlayLog = overlayLogs[load - 1];
    HWND overlay =
        CreateWindowExW(0, platform_tests::RecordingClass(), u"overlay", WS_CHILD | WS_VISIBLE, 10,
                        10, 50, 50, video, nullptr, GetModuleHandleW(nullptr), &overlayLog);
    ASSERT_NE(overlay, nullptr) << r;
    EXPECT_TRUE(InLibrary(lib, video) && InLibrary(lib, mfc)) << r;
    lib.glCreate();
    lib.glStart(video);
    Stats stats{};
    EXPECT_TRUE(WaitUntil([&] {
      lib.getStats(&stats);
      return stats.framesDrawn() >= 2;
    })) << r
        << "the viewer draws on the video window";
    SendMessageW(video, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));

    EXPECT_EQ(dlclose(lib.handle), 0) << r;
    EXPECT_FALSE(Mapped("libkvar_video.so")) << r << "the library is unmapped";
    EXPECT_FALSE(IsWindow(video)) << r << "the video window inside the host";
    EXPECT_FALSE(IsWindow(mfc)) << r << "the unplaced video window";
    EXPECT_EQ(Descendants(child), std::vector<HWND>{overlay}) << r << "the overlay moved out";
    EXPECT_EQ(SettledThreadCount(), threadsBefore) << r << "the windows' threads have ended";
    EXPECT_TRUE(ClassGone()) << r << "the class went with its procedure";
    EXPECT_TRUE(IsWindow(host.hwnd) && IsWindow(child) && IsWindow(overlay))
        << r << "the host's windows stay";
    EXPECT_EQ(overlayLog.Sequence({WM_DESTROY}), std::vector<UINT>{}) << r;
    const int nulls = MessageLog::Count(childLog.Snapshot(), WM_NULL);
    SendMessageW(child, WM_NULL, 0, 0);
    EXPECT_EQ(MessageLog::Count(childLog.Snapshot(), WM_NULL), nulls + 1) << r;
    // A message for the old window is refused in the window layer, not handed to freed code.
    EXPECT_EQ(SendMessageW(video, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20)), 0) << r;
    DestroyWindow(overlay);
  }
}

}  // namespace
