// The video wall live: the library's viewer on a 1920 x 1080 window, fed by the simulated
// recorder at 25 frames a second per channel through the library's exports, for a few seconds.
// Reported per run:
//   hook_ms_per_frame, hook_core_share: the render thread's CPU time in the update and draw
//     hooks (uploads and the wall's drawing) per frame, and as a share of one core;
//   render_thread_core_share: the whole render thread (with the panels' widgets and the swap);
//   rasteriser_core_share: the software GL's own drawing threads (llvmpipe-N);
//   other_threads_core_share: every other thread (decoder workers, the simulated SDK);
//   upload_ratio: bytes uploaded over bytes of pictures decoded (1.0 when every picture goes up
//     once); reupload_ratio: what a pass that re-uploaded every slot with video would give;
//   decoded_share: pictures decoded and stored over the pictures the streams sent (25 a second
//     each); shown_share: pictures drawn at least once over pictures stored (the rest were
//     replaced in their slot before an upload took them);
//   latency_p50_ms, latency_p99_ms: from the SDK's frame callback to the end of the first draw
//     hook that draws the picture (the widget drawing and the swap of that frame follow);
//   process_cpu_per_s and raw_decode_cpu_per_s: CPU seconds a second of the whole process, and
//     of bare libavcodec + swscale on the same pictures (the baseline, measured in the same run);
//     wall_share_of_decode: the hooks' CPU over that baseline;
//   rss_mib_per_channel: resident memory the live channels added, per channel, after warm-up;
//   load_avg_1m: the machine's load when the run began (other work shares its cores).
// Each load runs twice, one run after the other: pictures at their decoded size, scaled by the
// GL to their cells (way 0, the viewer's picturesAtDecodedSize switch), and converted by the
// decoder to the size their cells are drawn at (way 1). After the runs, one line per load gives
// way 1 against way 0: frames a second, the shown share, and process CPU per frame drawn.
// Needs DISPLAY (an Xvfb is enough).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "kvar_video.h"
#include "library_globals.h"
#include "render_main.h"
#include "sdk_sim_control.h"
#include "sim_capture.h"
#include "stream_test_support.h"
#include "win32.h"

namespace {

constexpr int kFrameRate = 25;
constexpr int kWarmUpSeconds = 2;
constexpr int kRunSeconds = 4;

double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// A field of /proc/self/status in KiB (VmRSS, VmHWM).
long ProcStatusKiB(const std::string& field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return 0;
}

// CPU nanoseconds so far of this process's software GL drawing threads and of all its threads.
struct ThreadCpu {
  int64_t rasteriserNs = 0, allNs = 0;
};

ThreadCpu ThreadsCpuNs() {
  ThreadCpu t;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    std::ifstream stat(task.path() / "schedstat");
    int64_t ns = 0;
    stat >> ns;
    t.allNs += ns;
    if (name.rfind("llvmpipe", 0) == 0) t.rasteriserNs += ns;
  }
  return t;
}

double LoadAverage() {
  std::ifstream in("/proc/loadavg");
  double load = 0;
  in >> load;
  return load;
}

// Nanoseconds on a CPU of the kernel thread tid of this process.
int64_t TaskCpuNs(int tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/schedstat");
  int64_t ns = 0;
  in >> ns;
  return ns;
}

// CPU seconds that bare libavcodec and swscale take for one picture of the loop (single
// thread, one context), the same conversion as the decoder's.
double RawDecodeSecondsPerPicture(int width, int height) {
  const std::vector<CapturedFrame> frames =
      CaptureFrames(SDK_SIM_CODEC_H264, width, height, 0, 50, kFrameRate);
  if (frames.empty()) return 0;
  const AVCodec* dec = avcodec_find_decoder(AV_CODEC_ID_H264);
  AVCodecContext* ctx = avcodec_alloc_context3(dec);
  ctx->thread_count = 1;
  avcodec_open2(ctx, dec, nullptr);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwsContext* sws = nullptr;
  std::vector<uint8_t> picture;
  int pictures = 0;
  const double start = ThreadCpuSeconds();
  for (int pass = 0; pass < 2; ++pass) {
    for (const CapturedFrame& f : frames) {
      av_new_packet(packet, static_cast<int>(f.bytes.size()));
      std::copy(f.bytes.begin(), f.bytes.end(), packet->data);
      avcodec_send_packet(ctx, packet);
      av_packet_unref(packet);
      while (avcodec_receive_frame(ctx, frame) == 0) {
        sws = sws_getCachedContext(sws, frame->width, frame->height,
                                   static_cast<AVPixelFormat>(frame->format), frame->width,
                                   frame->height, kPicturePixelFormat, SWS_BILINEAR, nullptr,
                                   nullptr, nullptr);
        picture.resize(PictureBytes(frame->height, frame->width));
        uint8_t* dst[4] = {picture.data(), nullptr, nullptr, nullptr};
        int stride[4] = {frame->width * kPictureBytesPerPixel, 0, 0, 0};
        sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
        av_frame_unref(frame);
        ++pictures;
      }
    }
  }
  const double spent = ThreadCpuSeconds() - start;
  sws_freeContext(sws);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&ctx);
  return pictures ? spent / pictures : 0;
}

LRESULT CALLBACK BenchWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND OpenWindow(int width, int height) {
  static const ATOM registered = [] {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = BenchWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = u"bench_wall";
    return RegisterClassW(&wc);
  }();
  (void)registered;
  return CreateWindowExW(0, u"bench_wall", u"bench", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                         nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

struct Snapshot {
  int64_t hookCpuNs, renderCpuNs, frames, uploaded, stored, storedPictures, shown;
  ThreadCpu threads;
  double processCpu;
  std::chrono::steady_clock::time_point at;
};

Snapshot Take(RenderMain& viewer) {
  const WallStats& s = viewer.stats;
  return {s.hookCpuNs.load(),     TaskCpuNs(s.renderThreadId.load()),
          s.framesDrawn.load(),   s.bytesUploaded.load(),
          s.bytesStored.load(),   s.picturesStored.load(),
          s.picturesShown.load(), ThreadsCpuNs(),
          ProcessCpuSeconds(),    std::chrono::steady_clock::now()};
}

// What a run measured, for the comparison of the two ways.
struct RunFigures {
  double framesPerS = 0, shownShare = 0, cpuPerFrame = 0;
};
// Keyed by (channels, height, columns, rows), then by way.
std::map<std::vector<int64_t>, std::map<int, RunFigures>> g_figures;

// Arguments: channels, picture height (640 x 360 streams come as the low quality, 1920 x 1080
// as the high one), columns, rows, way (0 pictures at their decoded size, 1 at their cell's).
void BM_WallLive(benchmark::State& state) {
  av_log_set_level(AV_LOG_QUIET);
  const int channels = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  const int width = height * 16 / 9;
  const bool high = height > 360;
  const double load = LoadAverage();
  const double rawPerPicture = RawDecodeSecondsPerPicture(width, height);

  SdkSimRecorder rec;
  SdkSim_DefaultRecorder(&rec);
  rec.channels = channels;
  rec.low_width = 640;
  rec.low_height = 360;
  rec.high_width = 1920;
  rec.high_height = 1080;
  rec.frame_rate = kFrameRate;
  SdkSim_ClearRecorders();
  SdkSim_AddRecorder(&rec);
  for (int ch = 0; ch < std::min(channels, 16); ++ch)
    SdkSim_Prepare(SDK_SIM_CODEC_H264, width, height, ch, kFrameRate);

  const HWND window = OpenWindow(1920, 1080);
  kvVideoGLCreate();
  kvVideoGLStart(window);
  kvVideoNetClient_Start();
  const int huser = LoginThroughLibrary(Family::VideoNetClient, rec);
  kvVideoGLSetMonitor(static_cast<int>(state.range(2)), static_cast<int>(state.range(3)));
  // Each stream plays into the slot of its view's number, so that every run shows the same
  // slots whatever the live registrations of the runs before it took.
  std::shared_ptr<RenderMain> viewer = g_render_main.Get();
  const int way = static_cast<int>(state.range(4));
  viewer->picturesAtDecodedSize = way == 0;
  const long rssBefore = ProcStatusKiB("VmRSS");
  std::vector<int64_t> streams;
  for (int ch = 0; ch < channels; ++ch) {
    const int64_t stream = ConnectThroughLibrary(Family::VideoNetClient, huser, ch, high);
    kvVideoNetClient_HistoryStreamCB(stream, huser, ch);
    viewer->m_video_map.Set(ch, ch);
    ControlThroughLibrary(Family::VideoNetClient, stream, 1);
    streams.push_back(stream);
  }
  std::this_thread::sleep_for(std::chrono::seconds(kWarmUpSeconds));
  const double rssPerChannel = (ProcStatusKiB("VmRSS") - rssBefore) / 1024.0 / channels;

  for (auto _ : state) {
    const int64_t latencyFrom = viewer->stats.latencyCount.load();
    const Snapshot a = Take(*viewer);
    std::this_thread::sleep_for(std::chrono::seconds(kRunSeconds));
    const Snapshot b = Take(*viewer);
    const double seconds = std::chrono::duration<double>(b.at - a.at).count();
    const double frames = static_cast<double>(b.frames - a.frames);
    const double hookSeconds = (b.hookCpuNs - a.hookCpuNs) * 1e-9;
    state.SetIterationTime(seconds);
    state.counters["frames_per_s"] = frames / seconds;
    state.counters["hook_ms_per_frame"] = frames > 0 ? hookSeconds * 1e3 / frames : 0;
    state.counters["hook_core_share"] = hookSeconds / seconds;
    const int64_t renderNs = b.renderCpuNs - a.renderCpuNs;
    const int64_t rasteriserNs = b.threads.rasteriserNs - a.threads.rasteriserNs;
    state.counters["render_thread_core_share"] = renderNs * 1e-9 / seconds;
    state.counters["rasteriser_core_share"] = rasteriserNs * 1e-9 / seconds;
    state.counters["other_threads_core_share"] =
        (b.threads.allNs - a.threads.allNs - renderNs - rasteriserNs) * 1e-9 / seconds;
    const double stored = static_cast<double>(b.stored - a.stored);
    state.counters["upload_ratio"] = stored > 0 ? (b.uploaded - a.uploaded) / stored : 0;
    // A pass per frame that re-uploads every slot with video: channels pictures per frame.
    const double storedPictures = static_cast<double>(b.storedPictures - a.storedPictures);
    state.counters["reupload_ratio"] = storedPictures > 0 ? frames * channels / storedPictures : 0;
    state.counters["pictures_shown_per_s"] = (b.shown - a.shown) / seconds;
    state.counters["decoded_share"] = storedPictures / (channels * kFrameRate * seconds);
    state.counters["shown_share"] = storedPictures > 0 ? (b.shown - a.shown) / storedPictures : 0;
    state.counters["rss_mib_per_channel"] = rssPerChannel;
    state.counters["load_avg_1m"] = load;

    std::vector<int64_t> latencies;
    const int64_t to = viewer->stats.latencyCount.load();
    for (int64_t i = std::max(latencyFrom, to - WallStats::kLatencyRing); i < to; ++i)
      latencies.push_back(
          viewer->stats.latencyNs[static_cast<size_t>(i % WallStats::kLatencyRing)]);
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
      state.counters["latency_p50_ms"] = latencies[latencies.size() / 2] * 1e-6;
      state.counters["latency_p99_ms"] = latencies[latencies.size() * 99 / 100] * 1e-6;
    }
    const double processCpu = (b.processCpu - a.processCpu) / seconds;
    const double rawCpu = rawPerPicture * channels * kFrameRate;
    state.counters["process_cpu_per_s"] = processCpu;
    state.counters["raw_decode_cpu_per_s"] = rawCpu;
    state.counters["wall_share_of_decode"] = rawCpu > 0 ? hookSeconds / seconds / rawCpu : 0;
    g_figures[{state.range(0), state.range(1), state.range(2), state.range(3)}][way] = {
        frames / seconds, storedPictures > 0 ? (b.shown - a.shown) / storedPictures : 0,
        frames > 0 ? (b.processCpu - a.processCpu) / frames : 0};
  }

  for (const int64_t stream : streams) ControlThroughLibrary(Family::VideoNetClient, stream, 2);
  viewer.reset();
  kvVideoGLCreate();
  DestroyWindow(window);
  kvVideoNetClient_Stop();
}

// The two walls of the figures, and two lighter ones where software GL keeps up with 25 pictures a
// second per view, so every picture is uploaded once. Each both ways, one after the other, so
// the machine's load changes little between the two.
BENCHMARK(BM_WallLive)
    ->Args({16, 1080, 4, 4, 0})
    ->Args({16, 1080, 4, 4, 1})
    ->Args({128, 360, 16, 8, 0})
    ->Args({128, 360, 16, 8, 1})
    ->Args({16, 360, 4, 4, 0})
    ->Args({16, 360, 4, 4, 1})
    ->Args({4, 1080, 2, 2, 0})
    ->Args({4, 1080, 2, 2, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Way 1 against way 0 for every load that ran both.
void PrintComparison() {
  std::printf("pictures at their cell's size against their decoded size:\n");
  for (const auto& [load, ways] : g_figures) {
    const auto decoded = ways.find(0), cell = ways.find(1);
    if (decoded == ways.end() || cell == ways.end()) continue;
    const RunFigures& d = decoded->second;
    const RunFigures& c = cell->second;
    std::printf(
        "  %3lld x %4lldp in %2lld x %lld: frames_per_s %.1f against %.1f (%.2f x), shown_share "
        "%.3f against %.3f, process_cpu_per_frame_ms %.1f against %.1f (%.2f x)\n",
        static_cast<long long>(load[0]), static_cast<long long>(load[1]),
        static_cast<long long>(load[2]), static_cast<long long>(load[3]), c.framesPerS,
        d.framesPerS, d.framesPerS > 0 ? c.framesPerS / d.framesPerS : 0, c.shownShare,
        d.shownShare, c.cpuPerFrame * 1e3, d.cpuPerFrame * 1e3,
        d.cpuPerFrame > 0 ? c.cpuPerFrame / d.cpuPerFrame : 0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintComparison();
  return 0;
}
