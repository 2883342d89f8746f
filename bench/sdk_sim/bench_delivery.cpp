// The simulator's own CPU cost of delivering live streams at 25 frames a second: loops are
// encoded before the clock starts, callbacks only count, so what is measured is the pacing and
// hand-over of the delivery threads. Counters: cores the process used while streaming, CPU per
// delivered frame, delivered frames a second.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "VideoNetClient.h"
#include "sdk_sim_control.h"

namespace {

std::atomic<int64_t> g_frames{0};

int countFrame(int64_t, const VideoNetFrameInfo* info, void*) {
  benchmark::DoNotOptimize(info->data[0]);
  g_frames.fetch_add(1, std::memory_order_relaxed);
  return 0;
}

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// args: stream count, 1 for the main (1920 x 1080) stream, 0 for the sub (640 x 360) stream.
void BM_LiveDelivery(benchmark::State& state) {
  const int streams = static_cast<int>(state.range(0));
  const bool high = state.range(1) != 0;
  SdkSim_Reset();
  SdkSimRecorder r;
  SdkSim_DefaultRecorder(&r);
  for (int c = 0; c < r.channels; ++c)
    SdkSim_Prepare(r.codec, high ? r.high_width : r.low_width, high ? r.high_height : r.low_height,
                   c, r.frame_rate);
  VideoNetClient_Start();
  VideoNetLoginInfo login{};
  std::snprintf(login.address, sizeof login.address, "%s", r.address);
  login.port = r.port;
  std::snprintf(login.user, sizeof login.user, "%s", r.user);
  std::snprintf(login.password, sizeof login.password, "%s", r.password);
  int huser = 0;
  if (VideoNetClient_UserLogin(&login, &huser) != 0) {
    state.SkipWithError("login failed");
    return;
  }
  std::vector<int64_t> handles(static_cast<size_t>(streams));
  for (int i = 0; i < streams; ++i) {
    StreamConnectInfo info{i % r.channels, 1, high ? VNC_STREAM_HIGH : VNC_STREAM_LOW};
    VideoNetClient_RealStreamConnect(&handles[i], huser, &info);
    VideoNetClient_StreamMediaCB(handles[i], countFrame, nullptr);
    VideoNetClient_StreamMediaControl(handles[i], 1);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // every stream under way

  for (auto _ : state) {
    const int64_t frames0 = g_frames.load();
    const double cpu0 = cpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double cpu = cpuSeconds() - cpu0;
    const double frames = static_cast<double>(g_frames.load() - frames0);
    state.SetIterationTime(wall);
    state.counters["cores"] = cpu / wall;
    state.counters["cpu_us_per_frame"] = frames > 0 ? cpu * 1e6 / frames : 0;
    state.counters["frames_per_s"] = frames / wall;
  }
  for (int64_t h : handles) VideoNetClient_RealStreamDisconnect(h);
  VideoNetClient_Stop();
}

}  // namespace

BENCHMARK(BM_LiveDelivery)
    ->ArgNames({"streams", "main"})
    ->Args({16, 1})
    ->Args({128, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
