// Unloads kvar_video (dlclose) while 64 of its streams deliver, three times over: loads it, streams
// 32 channels through each SDK, unloads it, and checks that the process lives on and that four
// streams the host runs on the SDK itself, past the library, never stop.
//
//   kv_unload_soak path/to/libkvar_video.so
//
// Prints "PASS"/"FAIL" lines with figures; exits 0 only when every check passed.
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "kvar_video.h"
#include "sdk_sim_control.h"
#include "soak_report.h"

namespace {

using soak::Check;
using soak::g_failures;

constexpr int kPerFamily = 32;
constexpr int kOwnStreams = 4;

void SleepFor(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

bool Mapped(const char* name) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find(name) != std::string::npos) return true;
  }
  return false;
}

long Threads() { return soak::ProcStatus("Threads"); }

// Frames of the host's own streams, counted in its own callback.
std::atomic<long> g_own_frames{0};
int OwnFrame(int64_t, const VideoNetFrameInfo*, void*) {
  g_own_frames.fetch_add(1, std::memory_order_relaxed);
  return 0;
}

// The library's exports, found by name in the loaded library.
struct Library {
  void* handle = nullptr;
  decltype(&kvVideoGLCreate) glCreate = nullptr;
  decltype(&kvVideoGetStats) getStats = nullptr;
  decltype(&kvVideoNetClient_Start) vncStart = nullptr;
  decltype(&kvVideoNetClient_UserLogin) vncLogin = nullptr;
  decltype(&kvVideoNetClient_RealStreamConnect) vncConnect = nullptr;
  decltype(&kvVideoNetClient_StreamMediaCB) vncCallback = nullptr;
  decltype(&kvVideoNetClient_StreamMediaControl) vncControl = nullptr;
  decltype(&kvZWP2PVNClient_Start) p2pStart = nullptr;
  decltype(&kvZWP2PVNClient_UserLogin) p2pLogin = nullptr;
  decltype(&kvZWP2PVNClient_RealStreamConnect) p2pConnect = nullptr;
  decltype(&kvZWP2PVNClient_StreamMediaCB) p2pCallback = nullptr;
  decltype(&kvZWP2PVNClient_StreamMediaControl) p2pControl = nullptr;

  template <typename F>
  bool Find(F* f, const char* name) {
    *f = reinterpret_cast<F>(dlsym(handle, name));
    return *f != nullptr;
  }
  bool Load(const char* path) {
    handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      std::printf("dlopen: %s\n", dlerror());
      return false;
    }
    return Find(&glCreate, "kvVideoGLCreate") && Find(&getStats, "kvVideoGetStats") &&
           Find(&vncStart, "kvVideoNetClient_Start") &&
           Find(&vncLogin, "kvVideoNetClient_UserLogin") &&
           Find(&vncConnect, "kvVideoNetClient_RealStreamConnect") &&
           Find(&vncCallback, "kvVideoNetClient_StreamMediaCB") &&
           Find(&vncControl, "kvVideoNetClient_StreamMediaControl") &&
           Find(&p2pStart, "kvZWP2PVNClient_Start") &&
           Find(&p2pLogin, "kvZWP2PVNClient_UserLogin") &&
           Find(&p2pConnect, "kvZWP2PVNClient_RealStreamConnect") &&
           Find(&p2pCallback, "kvZWP2PVNClient_StreamMediaCB") &&
           Find(&p2pControl, "kvZWP2PVNClient_StreamMediaControl");
  }
  // 32 channels through each SDK; the number of streams that started.
  int Stream(const SdkSimRecorder& rec) {
    glCreate();  // a viewer without a screen: the pictures go into its slots
    if (vncStart() != 0 || p2pStart() != 0) return 0;
    const VideoNetLoginInfo vl = soak::VncLogin(rec);
    const ZWP2PLoginInfo pl = soak::P2PLogin(rec);
    int vncUser = 0, p2pUser = 0;
    if (vncLogin(&vl, &vncUser) != 0 || p2pLogin(&pl, &p2pUser) != 0) return 0;
    int started = 0;
    for (int ch = 0; ch < kPerFamily; ++ch) {
      int64_t s = -1;
      const StreamConnectInfo vi{ch, 1, VNC_STREAM_LOW};
      started += vncConnect(&s, vncUser, &vi) == 0 && vncCallback(s, vncUser, ch) == 0 &&
                 vncControl(s, 1) == 0;
      P2PConnectInfo pi{};
      pi.channel = kPerFamily + ch;
      pi.stream_type = ZWP_STREAM_LOW;
      started += p2pConnect(&s, p2pUser, &pi) == 0 &&
                 p2pCallback(s, p2pUser, kPerFamily + ch) == 0 && p2pControl(s, 1) == 0;
    }
    return started;
  }
};

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);  // whole lines between the library's console lines
  if (argc != 2) {
    std::fprintf(stderr, "usage: kv_unload_soak path/to/libkvar_video.so\n");
    return 2;
  }
  SdkSimRecorder rec;
  SdkSim_DefaultRecorder(&rec);
  rec.channels = 2 * kPerFamily;
  rec.h265_channels = 0xAAAAAAAAAAAAAAAAull;  // odd channels H.265
  SdkSim_AddRecorder(&rec);

  // The host's own streams on a recorder of their own, straight through the SDK.
  SdkSimRecorder own;
  SdkSim_DefaultRecorder(&own);
  std::snprintf(own.address, sizeof(own.address), "127.0.0.9");
  std::snprintf(own.device_id, sizeof(own.device_id), "KVSIM-OWN");
  SdkSim_AddRecorder(&own);
  VideoNetClient_Start();
  const VideoNetLoginInfo login = soak::VncLogin(own);
  int ownUser = 0;
  int ownStarted = VideoNetClient_UserLogin(&login, &ownUser) == 0;
  for (int ch = 0; ch < kOwnStreams && ownStarted; ++ch) {
    int64_t s = -1;
    const StreamConnectInfo info{ch, 1, VNC_STREAM_LOW};
    ownStarted = VideoNetClient_RealStreamConnect(&s, ownUser, &info) == 0 &&
                 VideoNetClient_StreamMediaCB(s, OwnFrame, nullptr) == 0 &&
                 VideoNetClient_StreamMediaControl(s, 1) == 0;
  }
  Check(ownStarted, "unload: the host's own 4 streams started");

  for (int round = 1; round <= 3; ++round) {
    const std::string r = "unload round " + std::to_string(round) + ": ";
    const long threadsBefore = Threads();
    Library lib;
    if (!lib.Load(argv[1])) {
      Check(false, r + "library loaded");
      break;
    }
    const int started = lib.Stream(rec);
    Check(started == 2 * kPerFamily, r + std::to_string(started) + " of 64 streams started");
    SleepFor(3);
    KvVideoStats a{}, b{};
    lib.getStats(&a);
    SleepFor(1);
    lib.getStats(&b);
    const long rate = static_cast<long>(b.framesReceived - a.framesReceived);
    const long decoded = static_cast<long>(b.picturesDecoded - a.picturesDecoded);
    Check(rate > 64 * 20 && decoded > 64 * 20, r + "frames/s received " + std::to_string(rate) +
                                                   ", decoded " + std::to_string(decoded) +
                                                   " before the unload");
    const long threadsStreaming = Threads();
    const long ownBefore = g_own_frames.load();
    const auto t0 = std::chrono::steady_clock::now();
    const int closed = dlclose(lib.handle);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    const bool gone = !Mapped("libkvar_video.so");
    char text[160];
    std::snprintf(text, sizeof(text), "dlclose returned %d in %.0f ms; the library is %s", closed,
                  ms, gone ? "unmapped" : "still mapped");
    Check(closed == 0 && gone, r + text);
    const int64_t delivered = SdkSim_FramesDelivered();
    SleepFor(2);
    const long ownAfter = g_own_frames.load();
    Check(ownAfter - ownBefore > kOwnStreams * 25,
          r + "the host's own streams went on: " + std::to_string(ownAfter - ownBefore) +
              " frames in about 2 s");
    std::printf("%sSDK frame callbacks in the 2 s after the unload: %lld\n", r.c_str(),
                static_cast<long long>(SdkSim_FramesDelivered() - delivered));
    // The P2P SDK the library started in the first round keeps its threads, and the SDKs keep
    // the library's logins (it has no logout); from the second round on, a load and unload
    // leaves no thread behind.
    const long threadsAfter = Threads();
    const std::string threads = "threads before the load " + std::to_string(threadsBefore) +
                                ", streaming " + std::to_string(threadsStreaming) +
                                ", after the unload " + std::to_string(threadsAfter);
    if (round == 1) {
      std::printf("%s%s\n", r.c_str(), threads.c_str());
    } else {
      Check(threadsAfter == threadsBefore, r + threads);
    }
  }
  Check(true, "unload: the process is alive");
  VideoNetClient_Stop();
  return g_failures == 0 ? 0 : 1;
}
