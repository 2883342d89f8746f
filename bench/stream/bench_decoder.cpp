// Throughput of MultiChannelDecoder beside bare libavcodec (one context per stream, the same
// threads, the same colour conversion) over the simulator's flat pictures and over camera-like
// streams; how libavcodec's own threads speed up one heavy stream; push-to-store latency of
// streams paced as recorders deliver them, with the peak memory of the queues; and walls of 2, 4
// and 16 channels of light streams with one heavy stream among them, counted from their first
// picture, against the limits a wall must keep.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "camera_streams.h"
#include "channel_decoder.h"
#include "multi_channel_decoder.h"
#include "picture_layout.h"
#include "sdk_sim_control.h"
#include "sim_capture.h"
#include "thread_share.h"

namespace {

constexpr int kLoopFrames = 50;  // two seconds at 25 frames a second, two key frames
// Frames a channel of a heavy stream may have queued while the benchmark pushes: below the
// queue's limits, and enough that a worker never waits for the pusher.
constexpr size_t kPushAhead = 4;

struct StreamRow {
  const char* what;
  bool camera;  // camera-like content, else the simulator's flat pictures
  bool hevc;
  int width;
  int height;
  int kbps;  // camera streams only
};

constexpr StreamRow kStreams[] = {
    {"sim h264 640x360", false, false, 640, 360, 0},
    {"sim h264 1920x1080", false, false, 1920, 1080, 0},
    {"sim h265 640x360", false, true, 640, 360, 0},
    {"sim h265 1920x1080", false, true, 1920, 1080, 0},
    {"camera h264 640x360 512k", true, false, 640, 360, 512},
    {"camera h264 1920x1080 4M", true, false, 1920, 1080, 4000},
    {"camera h265 640x360 512k", true, true, 640, 360, 512},
    {"camera h265 1920x1080 4M", true, true, 1920, 1080, 4000},
    {"camera h265 3840x2160 16M", true, true, 3840, 2160, 16000},
    {"camera h264 1920x1080 96M", true, false, 1920, 1080, 96000},
    {"camera h264 3840x2160 80M", true, false, 3840, 2160, 80000},
    {"camera h264 640x360 1M", true, false, 640, 360, 1000},
};
enum StreamIndex {
  kSim = 0,
  kCamera = 4,
  kCamera4k = 8,
  kCamera96M = 9,
  kCamera4k80M = 10,
  kCamera1M = 11,
};

const std::vector<CapturedFrame>& Frames(int index, std::string* error) {
  static std::mutex mutex;
  static std::map<int, std::vector<CapturedFrame>> cache;
  std::lock_guard<std::mutex> lock(mutex);
  auto& frames = cache[index];
  if (frames.empty()) {
    const StreamRow& row = kStreams[index];
    if (row.camera) {
      frames = CameraFrames({row.hevc, row.width, row.height, row.kbps, kLoopFrames},
                            KV_BENCH_STREAM_CACHE, error);
    } else {
      frames = CaptureFrames(row.hevc ? SDK_SIM_CODEC_H265 : SDK_SIM_CODEC_H264, row.width,
                             row.height, 0, kLoopFrames);
      if (frames.empty()) *error = "capture failed";
    }
  }
  return frames;
}

// The loop of the benchmark's stream argument (range 0), or null after marking the run failed.
const std::vector<CapturedFrame>* ArgFrames(benchmark::State& state) {
  av_log_set_level(AV_LOG_QUIET);
  const int index = static_cast<int>(state.range(0));
  std::string error;
  const auto& frames = Frames(index, &error);
  if (frames.size() != kLoopFrames) {
    state.SkipWithError(error.empty() ? "no frames" : error.c_str());
    return nullptr;
  }
  size_t bytes = 0;
  for (const auto& f : frames) bytes += f.bytes.size();
  state.SetLabel(std::string(kStreams[index].what) + ", " +
                 std::to_string(bytes * 8 * 25 / kLoopFrames / 1000) + " kbit/s");
  return &frames;
}

bool IsHevc(benchmark::State& state) { return kStreams[state.range(0)].hevc; }

// The threads the decoder gives each context of the stream when that many channels are pushed
// as fast as they decode: each keeps its threads busy, so each needs as many as it may have.
int ThreadsFor(benchmark::State& state, int channels) {
  const StreamRow& row = kStreams[state.range(0)];
  if (static_cast<int64_t>(row.width) * row.height < ChannelDecoder::kMinThreadedPixels) return 1;
  constexpr int kMost = MultiChannelDecoder::kMaxThreadsPerChannel;
  const std::vector<ChannelCost> busy(static_cast<size_t>(channels), {kMost * 1000, true});
  return ShareThreads(busy, MultiChannelDecoder::kWorkerCount, kMost)[0];
}

class CountingSink : public FrameSink {
 public:
  void StoreFrame(int, int, int, PictureBuffer&, int, const StoreGuard&) override {
    stored.fetch_add(1, std::memory_order_relaxed);
  }
  std::atomic<int64_t> stored{0};
};

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SetRate(benchmark::State& state, int64_t pictures) {
  state.counters["pictures_per_s"] =
      benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kIsRate);
}

// Every channel's loop pushed as fast as the decoder takes it, on a decoder that has decoded
// one loop already (its contexts are open with their threads). A frame-threaded context gives
// its last pictures out only when more packets follow, so a pass ends when all but those have
// been stored.
void BM_MultiChannelDecoder(benchmark::State& state) {
  const std::vector<CapturedFrame>* loop = ArgFrames(state);
  if (!loop) return;
  const auto& frames = *loop;
  const int channels = static_cast<int>(state.range(1));
  CountingSink sink;
  MultiChannelDecoder decoder(sink);
  decoder.StartDecoder();
  int64_t pushed = 0;
  // A loop that fits the queue is pushed whole; a heavier one a few frames ahead of the decoder.
  size_t loopBytes = 0;
  for (const auto& f : frames) loopBytes += f.bytes.size();
  const size_t ahead =
      loopBytes * 2 < MultiChannelDecoder::kMaxQueuedBytes ? kLoopFrames : kPushAhead;
  // False when the pictures stop coming (a stream that overflowed its queue, say).
  auto pass = [&] {
    for (int i = 0; i < kLoopFrames; ++i) {
      for (int ch = 0; ch < channels; ++ch) {
        while (decoder.QueuedPackets(ch) >= ahead) {
          std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        decoder.pushFrame(ch, VideoNetDescriptor(frames[i]));
      }
    }
    pushed += static_cast<int64_t>(channels) * kLoopFrames;
    const int64_t held =
        static_cast<int64_t>(channels) * (MultiChannelDecoder::kMaxThreadsPerChannel - 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (sink.stored.load() < pushed - held) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  };
  bool ok = pass();
  const int64_t before = sink.stored.load();
  for (auto _ : state) {
    if (ok) ok = pass();
  }
  if (!ok) state.SkipWithError("pictures stopped coming");
  SetRate(state, sink.stored.load() - before);
  state.counters["threads_per_context"] = ThreadsFor(state, channels);
  decoder.Stop();
}

// Decodes the loop on each context, converting every picture as the decoder does, and
// drains them at the end; the pictures that came out.
int64_t DecodeLoop(const std::vector<CapturedFrame>& frames, bool hevc, int contexts,
                   int threadsPerContext, int threadType = FF_THREAD_FRAME | FF_THREAD_SLICE) {
  const AVCodec* dec = avcodec_find_decoder(hevc ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
  std::vector<AVCodecContext*> ctxs;
  for (int i = 0; i < contexts; ++i) {
    AVCodecContext* ctx = avcodec_alloc_context3(dec);
    ctx->thread_count = threadsPerContext;
    ctx->thread_type = threadType;
    avcodec_open2(ctx, dec, nullptr);
    ctxs.push_back(ctx);
  }
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwsContext* sws = nullptr;
  std::vector<uint8_t> picture;
  int64_t decoded = 0;
  auto receive = [&](AVCodecContext* ctx) {
    while (avcodec_receive_frame(ctx, frame) == 0) {
      sws = sws_getCachedContext(
          sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
          frame->height, kPicturePixelFormat, SWS_BILINEAR, nullptr, nullptr, nullptr);
      picture.resize(PictureBytes(frame->height, frame->width));
      uint8_t* dst[4] = {picture.data(), nullptr, nullptr, nullptr};
      int stride[4] = {frame->width * kPictureBytesPerPixel, 0, 0, 0};
      sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
      av_frame_unref(frame);
      ++decoded;
    }
  };
  for (const CapturedFrame& f : frames) {
    for (AVCodecContext* ctx : ctxs) {
      av_new_packet(packet, static_cast<int>(f.bytes.size()));
      std::copy(f.bytes.begin(), f.bytes.end(), packet->data);
      avcodec_send_packet(ctx, packet);
      av_packet_unref(packet);
      receive(ctx);
    }
  }
  for (AVCodecContext* ctx : ctxs) {
    avcodec_send_packet(ctx, nullptr);
    receive(ctx);
  }
  sws_freeContext(sws);
  av_frame_free(&frame);
  av_packet_free(&packet);
  for (AVCodecContext* ctx : ctxs) avcodec_free_context(&ctx);
  return decoded;
}

// The same packets through plain FFmpeg contexts, channels spread over as many threads as the
// decoder has workers, each context with the threads the decoder gives a channel when that
// many channels are busy.
void BM_RawLibavcodec(benchmark::State& state) {
  const std::vector<CapturedFrame>* loop = ArgFrames(state);
  if (!loop) return;
  const bool hevc = IsHevc(state);
  const int channels = static_cast<int>(state.range(1));
  const int threads = std::min(channels, MultiChannelDecoder::kWorkerCount);
  const int perContext = ThreadsFor(state, channels);
  state.counters["threads_per_context"] = perContext;
  int64_t pictures = 0;
  for (auto _ : state) {
    std::atomic<int64_t> decoded{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
      const int contexts = (channels - t + threads - 1) / threads;
      pool.emplace_back(
          [&, contexts] { decoded += DecodeLoop(*loop, hevc, contexts, perContext); });
    }
    for (auto& th : pool) th.join();
    pictures += decoded.load();
  }
  SetRate(state, pictures);
}

// One stream on one context with a given thread count (0: libavcodec chooses) and frame and
// slice threads or slice threads alone (which add no delay but need slices or wavefronts in the
// stream), to show what its threads buy on this machine.
void BM_RawLibavcodecThreads(benchmark::State& state) {
  const std::vector<CapturedFrame>* loop = ArgFrames(state);
  if (!loop) return;
  const bool hevc = IsHevc(state);
  const int threads = static_cast<int>(state.range(1));
  const int type = state.range(2) ? FF_THREAD_SLICE : FF_THREAD_FRAME | FF_THREAD_SLICE;
  int64_t pictures = 0;
  for (auto _ : state) pictures += DecodeLoop(*loop, hevc, 1, threads, type);
  SetRate(state, pictures);
}

// Records when each picture of a channel was stored against when its packet was pushed.
class LatencySink : public FrameSink {
 public:
  explicit LatencySink(int channels) : pushed_(channels) {}
  void Pushed(int channel) {
    std::lock_guard<std::mutex> lock(mutex_);
    pushed_[channel].push_back(NowNs());
  }
  void StoreFrame(int channel, int, int, PictureBuffer&, int, const StoreGuard&) override {
    const int64_t now = NowNs();
    std::lock_guard<std::mutex> lock(mutex_);
    if (pushed_[channel].empty()) return;
    latencies_.push_back(now - pushed_[channel].front());
    pushed_[channel].pop_front();
  }
  std::vector<int64_t> Latencies() {
    std::lock_guard<std::mutex> lock(mutex_);
    return latencies_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::deque<int64_t>> pushed_;
  std::vector<int64_t> latencies_;
};

// Channels of one stream at 25 frames a second for four seconds, paced like recorders deliver.
// Pictures a frame-threaded context still holds at the end are not waited for.
void BM_RealTimeWall(benchmark::State& state) {
  const std::vector<CapturedFrame>* loop = ArgFrames(state);
  if (!loop) return;
  const auto& frames = *loop;
  const int channels = static_cast<int>(state.range(1));
  constexpr int kSeconds = 4;
  for (auto _ : state) {
    LatencySink sink(channels);
    MultiChannelDecoder decoder(sink);
    decoder.StartDecoder();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 25 * kSeconds; ++i) {
      std::this_thread::sleep_until(start + std::chrono::milliseconds(40 * i));
      for (int ch = 0; ch < channels; ++ch) {
        sink.Pushed(ch);
        decoder.pushFrame(ch, VideoNetDescriptor(frames[i % kLoopFrames]));
      }
    }
    const size_t wanted = static_cast<size_t>(channels) *
                          (25 * kSeconds - (MultiChannelDecoder::kMaxThreadsPerChannel - 1));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (sink.Latencies().size() < wanted && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    auto latencies = sink.Latencies();
    std::sort(latencies.begin(), latencies.end());
    if (latencies.empty()) {
      state.SkipWithError("no pictures");
      return;
    }
    auto at = [&](double q) {
      return static_cast<double>(latencies[static_cast<size_t>(q * (latencies.size() - 1))]) / 1e6;
    };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["pictures"] = static_cast<double>(latencies.size());
    state.counters["dropped"] = static_cast<double>(decoder.GetStats().droppedPackets);
    state.counters["peak_queue_KiB"] =
        static_cast<double>(decoder.GetStats().peakQueuedBytes) / 1024.0;
  }
}

// When each picture's packet reached the decoder and how long it took to be stored, by channel.
class ArrivalSink : public FrameSink {
 public:
  struct Picture {
    int64_t arrivalNs;
    int64_t latencyNs;
  };
  explicit ArrivalSink(int channels) : pictures_(channels) {}
  void StoreFrame(int channel, int, int, PictureBuffer&, int, const StoreGuard& guard) override {
    const int64_t now = NowNs();
    std::lock_guard<std::mutex> lock(mutex_);
    pictures_[channel].push_back({guard.ArrivalNs(), now - guard.ArrivalNs()});
  }
  std::vector<Picture> Pictures(int channel) {
    std::lock_guard<std::mutex> lock(mutex_);
    return pictures_[channel];
  }

 private:
  std::mutex mutex_;
  std::vector<std::vector<Picture>> pictures_;
};

// Latencies in milliseconds, sorted.
class Latencies {
 public:
  void Add(int64_t ns) { ms_.push_back(static_cast<double>(ns) / 1e6); }
  double At(double q) {
    if (ms_.empty()) return 0;
    std::sort(ms_.begin(), ms_.end());
    return ms_[static_cast<size_t>(q * static_cast<double>(ms_.size() - 1))];
  }

 private:
  std::vector<double> ms_;
};

double LoadAverage() {
  double load = 0;
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1) load = 0;
    std::fclose(f);
  }
  return load;
}

// Seconds since the run began, for the printed timelines.
double SecondsSince(int64_t startNs, int64_t ns) { return static_cast<double>(ns - startNs) / 1e9; }

// A wall of camera-like light streams (the fourth argument) at 25 frames a second with the heavy
// stream of the first argument on its last channel at the second argument's rate, on as many
// channels as the third argument. Every stream starts with the run and is counted from its first
// picture for ten seconds, with no warm-up: what a user sees when the cameras are put on the
// wall. What a wall must keep: the heavy stream stores at least 99 % of its pictures
// (heavy_stored), no thread change is followed by missing pictures (missing_after_change: those
// pushed within two seconds after one), and the light ones play as when they play alone. The 4K
// loop at 80 Mbit/s and 25 frames a second and the 1080p one at 96 Mbit/s and 50 stand for
// streams that one thread of this machine cannot keep in real time. A few frames more follow the
// counted ones, so that a frame-threaded context gives out every counted picture. After each
// row, each channel's threads over time and when the heavy stream's missing pictures were pushed.
void BM_MixedWall(benchmark::State& state) {
  const std::vector<CapturedFrame>* heavyLoop = ArgFrames(state);
  if (!heavyLoop) return;
  const int fps = static_cast<int>(state.range(1));
  const int channels = static_cast<int>(state.range(2));
  const int lightIndex = static_cast<int>(state.range(3));
  std::string error;
  const auto& lightLoop = Frames(lightIndex, &error);
  if (lightLoop.size() != kLoopFrames) {
    state.SkipWithError(error.empty() ? "no frames" : error.c_str());
    return;
  }
  size_t loopBytes = 0;
  for (const auto& f : *heavyLoop) loopBytes += f.bytes.size();
  state.SetLabel(std::string(kStreams[state.range(0)].what) + ", " +
                 std::to_string(loopBytes * 8 * fps / kLoopFrames / 1000) + " kbit/s, light " +
                 kStreams[lightIndex].what);
  const int light = channels - 1;
  const int heavyChannel = light;
  constexpr int kTickMs = 20;  // 50 a second: every tick for a heavy stream at 50
  constexpr int kTicks = 50 * 10;
  constexpr int kTailTicks = 2 * MultiChannelDecoder::kMaxThreadsPerChannel;
  constexpr int64_t kAfterChangeNs = 2'000'000'000;
  const double load = LoadAverage();
  for (auto _ : state) {
    ArrivalSink sink(channels);
    MultiChannelDecoder decoder(sink);
    decoder.StartDecoder();
    struct Change {
      int64_t atNs;
      int threads;
    };
    std::vector<std::vector<Change>> changes(static_cast<size_t>(channels));
    std::vector<int> threadsNow(static_cast<size_t>(channels), 1);
    std::vector<int64_t> heavyPushedNs;  // the counted frames', in order
    int lightFrames = 0;                 // counted frames pushed to each light channel
    const auto start = std::chrono::steady_clock::now();
    const int64_t startNs = NowNs();
    int64_t tailFromNs = 0;
    int heavyIndex = 0;
    for (int t = 0; t < kTicks + kTailTicks; ++t) {
      std::this_thread::sleep_until(start + std::chrono::milliseconds(kTickMs * t));
      if (t == kTicks) tailFromNs = NowNs();
      if (t % 2 == 0) {
        for (int ch = 0; ch < light; ++ch) {
          decoder.pushFrame(ch, VideoNetDescriptor(lightLoop[t / 2 % kLoopFrames]));
        }
        if (t < kTicks) ++lightFrames;
      }
      if (fps == 50 || t % 2 == 0) {
        if (t < kTicks) heavyPushedNs.push_back(NowNs());
        decoder.pushFrame(heavyChannel,
                          VideoNetDescriptor((*heavyLoop)[heavyIndex++ % kLoopFrames]));
      }
      for (int ch = 0; ch < channels; ++ch) {
        const int threads = decoder.Threads(ch);
        if (threads == threadsNow[ch]) continue;
        threadsNow[ch] = threads;
        changes[ch].push_back({NowNs(), threads});
      }
    }
    auto counted = [&](int channel) {
      std::vector<ArrivalSink::Picture> pictures = sink.Pictures(channel);
      pictures.erase(std::remove_if(pictures.begin(), pictures.end(),
                                    [&](const auto& p) { return p.arrivalNs >= tailFromNs; }),
                     pictures.end());
      return pictures;
    };
    const size_t heavyFrames = heavyPushedNs.size();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (counted(heavyChannel).size() < heavyFrames &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    decoder.Stop();

    // A picture belongs to the last push at or before its packet's arrival.
    const auto heavyPictures = counted(heavyChannel);
    std::vector<int64_t> missingNs;
    size_t next = 0;
    for (size_t i = 0; i < heavyFrames; ++i) {
      const int64_t until = i + 1 < heavyFrames ? heavyPushedNs[i + 1] : tailFromNs;
      bool stored = false;
      while (next < heavyPictures.size() && heavyPictures[next].arrivalNs < until) {
        stored = stored || heavyPictures[next].arrivalNs >= heavyPushedNs[i];
        ++next;
      }
      if (!stored) missingNs.push_back(heavyPushedNs[i]);
    }
    int64_t missingAfterChange = 0;
    for (const int64_t m : missingNs) {
      missingAfterChange +=
          std::any_of(changes[heavyChannel].begin(), changes[heavyChannel].end(),
                      [&](const Change& c) { return m >= c.atNs && m < c.atNs + kAfterChangeNs; });
    }

    Latencies heavy, lightLatencies;
    for (const auto& p : heavyPictures) heavy.Add(p.latencyNs);
    int64_t lightMissing = 0;
    for (int ch = 0; ch < light; ++ch) {
      const auto pictures = counted(ch);
      lightMissing += lightFrames - static_cast<int64_t>(pictures.size());
      for (const auto& p : pictures) lightLatencies.Add(p.latencyNs);
    }
    state.counters["heavy_stored"] =
        heavyFrames ? 1.0 - static_cast<double>(missingNs.size()) / heavyFrames : 0;
    state.counters["heavy_missing"] = static_cast<double>(missingNs.size());
    state.counters["missing_after_change"] = static_cast<double>(missingAfterChange);
    state.counters["heavy_changes"] = static_cast<double>(changes[heavyChannel].size());
    state.counters["heavy_threads"] = threadsNow[heavyChannel];
    state.counters["heavy_p50_ms"] = heavy.At(0.50);
    state.counters["heavy_p99_ms"] = heavy.At(0.99);
    state.counters["heavy_max_ms"] = heavy.At(1.0);
    state.counters["light_p50_ms"] = lightLatencies.At(0.50);
    state.counters["light_p99_ms"] = lightLatencies.At(0.99);
    state.counters["light_missing"] = static_cast<double>(lightMissing);
    state.counters["dropped"] = static_cast<double>(decoder.GetStats().droppedPackets);
    state.counters["load_avg_1m"] = load;

    int unchanged = 0;
    for (int ch = 0; ch < channels; ++ch) {
      if (changes[ch].empty()) {
        ++unchanged;
        continue;
      }
      std::string line = "  channel " + std::to_string(ch) + " threads: 1 at 0.00 s";
      for (const Change& c : changes[ch]) {
        char at[48];
        std::snprintf(at, sizeof at, ", %d at %.2f s", c.threads, SecondsSince(startNs, c.atNs));
        line += at;
      }
      std::printf("%s\n", line.c_str());
    }
    std::printf("  %d of %d channels on one thread throughout\n", unchanged, channels);
    std::string line = "  heavy missing: " + std::to_string(missingNs.size());
    for (size_t i = 0; i < missingNs.size();) {
      size_t j = i;
      while (j + 1 < missingNs.size() && missingNs[j + 1] - missingNs[j] < 100'000'000) ++j;
      char run[64];
      std::snprintf(run, sizeof run, "%s%zu from %.2f s", i ? ", " : " (", j - i + 1,
                    SecondsSince(startNs, missingNs[i]));
      line += run;
      i = j + 1;
      if (i == missingNs.size()) line += ")";
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  }
}

void Finish(benchmark::internal::Benchmark* b) {
  b->ArgNames({"stream", "channels"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

// The simulator's flat pictures and the camera-like streams, 1 to 128 channels.
void ThroughputArgs(benchmark::internal::Benchmark* b) {
  for (int stream = kSim; stream < kCamera; ++stream) {
    for (int channels : {1, 4, 16, 64}) b->Args({stream, channels});
  }
  for (int stream = kCamera; stream < kCamera4k; ++stream) {
    for (int channels : {1, 2, 4, 16, 64, 128}) b->Args({stream, channels});
  }
  b->Args({kCamera4k, 1})->Args({kCamera96M, 1});
  Finish(b);
}

void ThreadArgs(benchmark::internal::Benchmark* b) {
  for (int stream : {kCamera4k, kCamera96M, kCamera4k80M}) {
    for (int sliceOnly : {0, 1}) {
      for (int threads : {1, 2, 3, 4, 8, 0}) b->Args({stream, threads, sliceOnly});
    }
  }
  b->ArgNames({"stream", "threads", "slice_only"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

void RealTimeArgs(benchmark::internal::Benchmark* b) {
  b->Args({kSim + 1, 16})->Args({kSim + 3, 16})->Args({kCamera4k, 1})->Args({kCamera96M, 1});
  Finish(b);
  b->Iterations(1);
}

BENCHMARK(BM_MultiChannelDecoder)->Apply(ThroughputArgs);
BENCHMARK(BM_RawLibavcodec)->Apply(ThroughputArgs);
BENCHMARK(BM_RawLibavcodecThreads)->Apply(ThreadArgs);
BENCHMARK(BM_RealTimeWall)->Apply(RealTimeArgs);
void MixedWallArgs(benchmark::internal::Benchmark* b) {
  b->Args({kCamera4k, 25, 16, kCamera})->Args({kCamera96M, 25, 16, kCamera});
  for (int channels : {2, 4, 16}) {
    b->Args({kCamera4k80M, 25, channels, kCamera1M})->Args({kCamera96M, 50, channels, kCamera1M});
  }
  b->ArgNames({"heavy", "fps", "channels", "light"});
}

BENCHMARK(BM_MixedWall)
    ->Apply(MixedWallArgs)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
