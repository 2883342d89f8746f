// Throughput of MultiChannelDecoder beside raw libavcodec (one context per stream, the same
// number of threads, the same BGR conversion), and push-to-store latency of 16 real-time 1080p
// streams with the peak memory of the queues.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "multi_channel_decoder.h"
#include "sdk_sim_control.h"
#include "sim_capture.h"

namespace {

constexpr int kLoopFrames = 50;  // two seconds at 25 frames a second, two key frames

const std::vector<CapturedFrame>& Frames(int codec, int width, int height) {
  static std::mutex mutex;
  static std::map<std::tuple<int, int, int>, std::vector<CapturedFrame>> cache;
  std::lock_guard<std::mutex> lock(mutex);
  auto& frames = cache[{codec, width, height}];
  if (frames.empty()) frames = CaptureFrames(codec, width, height, 0, kLoopFrames);
  return frames;
}

// The loop of the benchmark's (codec, channels, height) arguments, or null after marking the
// run as failed.
const std::vector<CapturedFrame>* ArgFrames(benchmark::State& state) {
  av_log_set_level(AV_LOG_QUIET);
  const int height = static_cast<int>(state.range(2));
  const auto& frames = Frames(static_cast<int>(state.range(0)), height * 16 / 9, height);
  if (frames.size() != kLoopFrames) {
    state.SkipWithError("capture failed");
    return nullptr;
  }
  return &frames;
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

// One pass: every channel's loop pushed as fast as the decoder takes it.
void BM_MultiChannelDecoder(benchmark::State& state) {
  const std::vector<CapturedFrame>* loop = ArgFrames(state);
  if (!loop) return;
  const auto& frames = *loop;
  const int channels = static_cast<int>(state.range(1));
  int64_t pictures = 0;
  for (auto _ : state) {
    CountingSink sink;
    MultiChannelDecoder decoder(sink);
    decoder.StartDecoder();
    for (int i = 0; i < kLoopFrames; ++i) {
      for (int ch = 0; ch < channels; ++ch) decoder.pushFrame(ch, VideoNetDescriptor(frames[i]));
    }
    const int64_t wanted = static_cast<int64_t>(channels) * kLoopFrames;
    while (sink.stored.load() < wanted) std::this_thread::sleep_for(std::chrono::microseconds(200));
    pictures += wanted;
    state.PauseTiming();
    decoder.Stop();
    state.ResumeTiming();
  }
  state.counters["pictures_per_s"] =
      benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kIsRate);
}

// The same packets through plain FFmpeg contexts, channels spread over as many threads as the
// decoder has workers, each picture converted to BGR as the decoder does.
void BM_RawLibavcodec(benchmark::State& state) {
  const std::vector<CapturedFrame>* loop = ArgFrames(state);
  if (!loop) return;
  const auto& frames = *loop;
  const int codec = static_cast<int>(state.range(0));
  const int channels = static_cast<int>(state.range(1));
  const int threads = std::min(channels, MultiChannelDecoder::kWorkerCount);
  int64_t pictures = 0;
  for (auto _ : state) {
    std::atomic<int64_t> decoded{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
      pool.emplace_back([&, t] {
        const AVCodec* dec =
            avcodec_find_decoder(codec == SDK_SIM_CODEC_H265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
        std::vector<AVCodecContext*> ctxs;
        for (int ch = t; ch < channels; ch += threads) {
          AVCodecContext* ctx = avcodec_alloc_context3(dec);
          ctx->thread_count = 1;
          avcodec_open2(ctx, dec, nullptr);
          ctxs.push_back(ctx);
        }
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        SwsContext* sws = nullptr;
        std::vector<uint8_t> bgr;
        for (int i = 0; i < kLoopFrames; ++i) {
          for (AVCodecContext* ctx : ctxs) {
            av_new_packet(packet, static_cast<int>(frames[i].bytes.size()));
            std::copy(frames[i].bytes.begin(), frames[i].bytes.end(), packet->data);
            avcodec_send_packet(ctx, packet);
            av_packet_unref(packet);
            while (avcodec_receive_frame(ctx, frame) == 0) {
              sws = sws_getCachedContext(sws, frame->width, frame->height,
                                         static_cast<AVPixelFormat>(frame->format), frame->width,
                                         frame->height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr,
                                         nullptr, nullptr);
              bgr.resize(static_cast<size_t>(frame->width) * frame->height * 3);
              uint8_t* dst[4] = {bgr.data(), nullptr, nullptr, nullptr};
              int stride[4] = {frame->width * 3, 0, 0, 0};
              sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
              av_frame_unref(frame);
              decoded.fetch_add(1, std::memory_order_relaxed);
            }
          }
        }
        sws_freeContext(sws);
        av_frame_free(&frame);
        av_packet_free(&packet);
        for (AVCodecContext* ctx : ctxs) avcodec_free_context(&ctx);
      });
    }
    for (auto& th : pool) th.join();
    pictures += decoded.load();
  }
  state.counters["pictures_per_s"] =
      benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kIsRate);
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

// 16 channels of 1080p at 25 frames a second for four seconds, paced like recorders deliver.
void BM_RealTimeWall(benchmark::State& state) {
  av_log_set_level(AV_LOG_QUIET);
  const int codec = static_cast<int>(state.range(0));
  constexpr int kChannels = 16;
  constexpr int kSeconds = 4;
  const auto& frames = Frames(codec, 1920, 1080);
  if (frames.size() != kLoopFrames) {
    state.SkipWithError("capture failed");
    return;
  }
  for (auto _ : state) {
    LatencySink sink(kChannels);
    MultiChannelDecoder decoder(sink);
    decoder.StartDecoder();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 25 * kSeconds; ++i) {
      std::this_thread::sleep_until(start + std::chrono::milliseconds(40 * i));
      for (int ch = 0; ch < kChannels; ++ch) {
        sink.Pushed(ch);
        decoder.pushFrame(ch, VideoNetDescriptor(frames[i % kLoopFrames]));
      }
    }
    const size_t wanted = static_cast<size_t>(kChannels) * 25 * kSeconds;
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

void ThroughputArgs(benchmark::internal::Benchmark* b) {
  for (int codec : {SDK_SIM_CODEC_H264, SDK_SIM_CODEC_H265}) {
    for (int height : {360, 1080}) {
      for (int channels : {1, 4, 16, 64}) b->Args({codec, channels, height});
    }
  }
  b->ArgNames({"codec", "channels", "height"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_MultiChannelDecoder)->Apply(ThroughputArgs);
BENCHMARK(BM_RawLibavcodec)->Apply(ThroughputArgs);
BENCHMARK(BM_RealTimeWall)
    ->Arg(SDK_SIM_CODEC_H264)
    ->Arg(SDK_SIM_CODEC_H265)
    ->ArgName("codec")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
