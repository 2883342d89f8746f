// MultiChannelDecoder against real encoded streams of the simulated recorders, with a sink that
// records what reaches it.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "camera_streams.h"
#include "channel_decoder.h"
#include "console_test_seam.h"
#include "gx_log.h"
#include "multi_channel_decoder.h"
#include "nal_sniff.h"
#include "sdk_sim_control.h"
#include "sim_capture.h"
#include "stream_test_support.h"
#include "thread_share.h"

namespace {

struct Picture {
  int rows;
  int cols;
  int source;
};

// Records every store; checks that no two stores of one channel ever overlap.
class RecordingSink : public FrameSink {
 public:
  std::function<void(int channel, const StoreGuard& guard)> onStore;

  void StoreFrame(int channel, int rows, int cols, PictureBuffer& picture, int sourceType,
                  const StoreGuard& guard) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!busy_[channel].insert(true).second) overlapped_ = true;
      if (picture.size() != PictureBytes(rows, cols)) badSize_ = true;
    }
    if (onStore) onStore(channel, guard);
    std::lock_guard<std::mutex> lock(mutex_);
    busy_[channel].clear();
    pictures_[channel].push_back({rows, cols, sourceType});
    changed_.notify_all();
  }

  std::vector<Picture> Pictures(int channel) {
    std::lock_guard<std::mutex> lock(mutex_);
    return pictures_[channel];
  }
  size_t Count(int channel) { return Pictures(channel).size(); }
  bool overlapped() {
    std::lock_guard<std::mutex> lock(mutex_);
    return overlapped_;
  }
  bool badSize() {
    std::lock_guard<std::mutex> lock(mutex_);
    return badSize_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<int, std::vector<Picture>> pictures_;
  std::map<int, std::set<bool>> busy_;
  bool overlapped_ = false;
  bool badSize_ = false;
};

const std::vector<CapturedFrame>& H264Small() {
  static const auto frames = CaptureFrames(SDK_SIM_CODEC_H264, 320, 240, 0, 60);
  return frames;
}
const std::vector<CapturedFrame>& HevcSmall() {
  static const auto frames = CaptureFrames(SDK_SIM_CODEC_H265, 352, 288, 1, 60);
  return frames;
}

// Gives the process a fresh console and records what reaches it from now on.
void BeginConsoleCapture() {
  platform_test::ConsoleReset();
  AllocConsole();
  gx_log_detail::ResetConsoleCacheForTest();
  platform_test::ConsoleCaptureBegin();
}

void PushVnc(MultiChannelDecoder& d, int channel, const CapturedFrame& f) {
  d.pushFrame(channel, VideoNetDescriptor(f));
}

int64_t CpuNs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return t.tv_sec * 1'000'000'000LL + t.tv_nsec;
}

// Spends that much CPU time on the calling thread, as the conversion of a large picture does.
void BurnCpu(int64_t ns) {
  const int64_t until = CpuNs(CLOCK_THREAD_CPUTIME_ID) + ns;
  while (CpuNs(CLOCK_THREAD_CPUTIME_ID) < until) {
  }
}

TEST(NalSniff, NamesTheCodecOfParameterSetsOnly) {
  const auto& h264 = H264Small();
  const auto& hevc = HevcSmall();
  ASSERT_EQ(h264.size(), 60u);
  ASSERT_EQ(hevc.size(), 60u);
  const std::vector<uint8_t> random = {0, 0, 1, 0x9b, 0x11, 0x42, 0x01, 0x77, 0x10, 0x33};
  struct Row {
    const char* what;
    const std::vector<uint8_t>& bytes;
    StreamCodec codec;
    bool key;
  } rows[] = {
      {"H.264 key frame", h264[0].bytes, StreamCodec::H264, true},
      {"H.264 inter frame", h264[1].bytes, StreamCodec::Unknown, false},
      {"H.265 key frame", hevc[0].bytes, StreamCodec::Hevc, true},
      {"H.265 inter frame", hevc[1].bytes, StreamCodec::Unknown, false},
      {"bytes without a start code",
       std::vector<uint8_t>(h264[0].bytes.begin() + 4, h264[0].bytes.end()), StreamCodec::Unknown,
       false},
      {"start code and noise", random, StreamCodec::Unknown, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(SniffCodec(row.bytes.data(), row.bytes.size()), row.codec) << row.what;
    EXPECT_EQ(SniffKeyFrame(row.bytes.data(), row.bytes.size()), row.key) << row.what;
  }
}

// Channels of both codecs decode side by side: one channel's store is held until another
// channel has stored, which a decoder that decodes one packet at a time could never do.
TEST(MultiChannelDecoder, DecodesChannelsInParallelEachByOneWorker) {
  const auto& h264 = H264Small();
  const auto& hevc = HevcSmall();
  ASSERT_FALSE(h264.empty());
  ASSERT_FALSE(hevc.empty());
  RecordingSink sink;
  std::atomic<int> othersStored{0};
  std::atomic<bool> metAnother{false};
  std::atomic<bool> held{false};
  sink.onStore = [&](int channel, const StoreGuard&) {
    if (channel != 0) {
      ++othersStored;
    } else if (!held.exchange(true)) {
      metAnother = WaitUntil([&] { return othersStored > 0; }, std::chrono::seconds(20));
    }
  };
  constexpr int kChannels = 12;
  constexpr int kFrames = 30;
  {
    MultiChannelDecoder decoder(sink);
    for (int i = 0; i < kFrames; ++i) {
      for (int ch = 0; ch < kChannels; ++ch) {
        PushVnc(decoder, ch * 150, (ch % 2 ? hevc : h264)[i]);
      }
    }
    decoder.StartDecoder();
    ASSERT_TRUE(WaitUntil([&] {
      for (int ch = 0; ch < kChannels; ++ch) {
        if (sink.Count(ch * 150) < kFrames) return false;
      }
      return true;
    }));
  }
  EXPECT_TRUE(metAnother);
  EXPECT_FALSE(sink.overlapped());
  EXPECT_FALSE(sink.badSize());
  for (int ch = 0; ch < kChannels; ++ch) {
    const auto pictures = sink.Pictures(ch * 150);
    ASSERT_EQ(pictures.size(), static_cast<size_t>(kFrames)) << "channel " << ch * 150;
    for (const Picture& p : pictures) {
      EXPECT_EQ(p.cols, ch % 2 ? 352 : 320);
      EXPECT_EQ(p.rows, ch % 2 ? 288 : 240);
      EXPECT_EQ(p.source, SlotSource_VideoNetClient);
    }
  }
}

// Ready channels take turns: the highest channel is not left until the low ones run dry. With
// more ready channels than workers, channel 1999 gets a turn about every ninth one.
TEST(MultiChannelDecoder, ServesReadyChannelsRoundRobin) {
  const auto& h264 = H264Small();
  ASSERT_FALSE(h264.empty());
  RecordingSink sink;
  std::vector<size_t> othersWhenDone;
  std::mutex m;
  std::atomic<int> highStored{0};
  sink.onStore = [&](int channel, const StoreGuard&) {
    // Stores that take a while make the turns, not a worker's luck with the scheduler, decide
    // how far each channel gets.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (channel == 1999 && ++highStored == 10) {
      std::lock_guard<std::mutex> lock(m);
      for (int ch = 0; ch < 8; ++ch) othersWhenDone.push_back(sink.Count(ch));
    }
  };
  MultiChannelDecoder decoder(sink);
  for (int i = 0; i < 90; ++i) {
    for (int ch = 0; ch < 8; ++ch) PushVnc(decoder, ch, h264[i % 60]);
  }
  for (int i = 0; i < 10; ++i) PushVnc(decoder, 1999, h264[i]);
  decoder.StartDecoder();
  ASSERT_TRUE(WaitUntil([&] { return sink.Count(1999) == 10; }));
  decoder.Stop();
  std::lock_guard<std::mutex> lock(m);
  ASSERT_EQ(othersWhenDone.size(), 8u);
  for (size_t n : othersWhenDone) EXPECT_LT(n, 60u);
}

// A queue that overflows drops up to the next key frame: what is left decodes completely.
TEST(MultiChannelDecoder, OverflowDropsToTheNextKeyFrame) {
  const auto& h264 = H264Small();
  ASSERT_FALSE(h264.empty());
  RecordingSink sink;
  MultiChannelDecoder decoder(sink);
  BeginConsoleCapture();
  size_t most = 0;
  constexpr int kPushed = 160;
  for (int i = 5; i < 5 + kPushed; ++i) {  // starts inside a group of pictures
    PushVnc(decoder, 7, h264[i % 60]);
    most = std::max(most, decoder.QueuedPackets(7));
  }
  const auto lines = platform_test::ConsoleCaptureEnd();
  const size_t queued = decoder.QueuedPackets(7);
  EXPECT_LE(most, MultiChannelDecoder::kMaxQueuedPackets);
  EXPECT_EQ(decoder.GetStats().droppedPackets, static_cast<int64_t>(kPushed - queued));
  int fullLines = 0;
  for (const auto& rec : lines) fullLines += rec.second.find("queue full") != std::string::npos;
  EXPECT_EQ(fullLines, 1);  // rate-limited

  decoder.StartDecoder();
  // The first queued packet is a key frame, else its inter frames would give no pictures.
  ASSERT_TRUE(WaitUntil([&] { return sink.Count(7) == queued; }));
  EXPECT_EQ(decoder.GetStats().queuedBytes, 0u);
  EXPECT_GT(decoder.GetStats().peakQueuedBytes, 0u);
}

// Closing a channel drops its queue and ignores pictures of packets queued before the close,
// including one being decoded at that moment.
TEST(MultiChannelDecoder, CloseDropsQueuedAndInFlightPictures) {
  const auto& h264 = H264Small();
  ASSERT_FALSE(h264.empty());
  RecordingSink sink;
  std::atomic<bool> closeNow{false};
  std::atomic<bool> closed{false};
  std::atomic<int> staleSeen{0};
  std::atomic<int> currentSeen{0};
  sink.onStore = [&](int, const StoreGuard& guard) {
    if (!closed) {
      closeNow = true;
      WaitUntil([&] { return closed.load(); });
    }
    (guard.Current() ? currentSeen : staleSeen)++;
  };
  MultiChannelDecoder decoder(sink);
  for (int i = 0; i < 20; ++i) PushVnc(decoder, 4, h264[i]);
  decoder.StartDecoder();
  ASSERT_TRUE(WaitUntil([&] { return closeNow.load(); }));
  decoder.CloseChannel(4);
  EXPECT_EQ(decoder.QueuedPackets(4), 0u);
  closed = true;
  ASSERT_TRUE(WaitUntil([&] { return staleSeen.load() == 1; }));

  // After the close, inter frames wait for a key frame; from it on everything is current.
  for (int i = 20; i < 25; ++i) PushVnc(decoder, 4, h264[i]);
  EXPECT_EQ(decoder.QueuedPackets(4), 0u);
  for (int i = 25; i < 40; ++i) PushVnc(decoder, 4, h264[i]);
  ASSERT_TRUE(WaitUntil([&] { return currentSeen.load() == 15; }));
  EXPECT_EQ(staleSeen.load(), 1);
}

// A closed channel (its slot may go to another stream) and a stopped one (its stream may start
// again) free their contexts: at once when no worker holds the channel, else when its worker
// lets go. A stop lets what was queued decode first. The next frames decode afresh from a key
// frame.
TEST(MultiChannelDecoder, ClosingOrStoppingFreesTheChannelsDecoder) {
  const auto& h264 = H264Small();
  ASSERT_FALSE(h264.empty());
  const struct {
    const char* what;
    bool stop;         // ParkChannel, else CloseChannel
    bool heldAtClose;  // a worker is storing the channel's first picture meanwhile
    size_t after;      // pictures stored once five more frames came
  } rows[] = {
      {"closed while idle", false, false, 10},
      {"closed while a worker holds it: the queued four are dropped", false, true, 6},
      {"stopped while idle", true, false, 10},
      {"stopped while a worker holds it: the queued four still decode", true, true, 10},
  };
  for (const auto& row : rows) {
    const int before = ChannelDecoder::LiveCount();
    RecordingSink sink;
    std::atomic<bool> hold{row.heldAtClose}, holding{false};
    sink.onStore = [&](int, const StoreGuard&) {
      if (!hold) return;
      holding = true;
      WaitUntil([&] { return !hold.load(); });
    };
    MultiChannelDecoder decoder(sink);
    decoder.StartDecoder();
    for (int i = 0; i < 5; ++i) PushVnc(decoder, 7, h264[i]);
    ASSERT_TRUE(WaitUntil([&] { return row.heldAtClose ? holding.load() : sink.Count(7) == 5; }))
        << row.what;
    EXPECT_EQ(ChannelDecoder::LiveCount(), before + 1) << row.what;
    if (row.stop) {
      decoder.ParkChannel(7);
    } else {
      decoder.CloseChannel(7);
    }
    hold = false;
    EXPECT_TRUE(WaitUntil([&] { return ChannelDecoder::LiveCount() == before; })) << row.what;
    for (int i = 0; i < 5; ++i) PushVnc(decoder, 7, h264[i]);
    EXPECT_TRUE(WaitUntil([&] { return sink.Count(7) == row.after; }))
        << row.what << ": " << sink.Count(7) << " pictures";
  }
}

// A stream that changes its picture size mid-way: every picture carries its own size.
TEST(MultiChannelDecoder, PicturesTakeTheDecodedFramesSize) {
  const auto& small = H264Small();
  const auto large = CaptureFrames(SDK_SIM_CODEC_H264, 640, 360, 0, 25);
  ASSERT_FALSE(small.empty());
  ASSERT_EQ(large.size(), 25u);
  RecordingSink sink;
  MultiChannelDecoder decoder(sink);
  decoder.StartDecoder();
  for (int i = 0; i < 25; ++i) PushVnc(decoder, 9, large[i]);
  for (int i = 0; i < 25; ++i) PushVnc(decoder, 9, small[i]);
  for (int i = 0; i < 25; ++i) decoder.pushFrame_p2p(9, P2PDescriptor(large[i], i * 40));
  ASSERT_TRUE(WaitUntil([&] { return sink.Count(9) == 75; }));
  EXPECT_FALSE(sink.badSize());
  const auto pictures = sink.Pictures(9);
  for (int i = 0; i < 75; ++i) {
    const bool isLarge = i < 25 || i >= 50;
    EXPECT_EQ(pictures[i].cols, isLarge ? 640 : 320) << i;
    EXPECT_EQ(pictures[i].rows, isLarge ? 360 : 240) << i;
    EXPECT_EQ(pictures[i].source, i >= 50 ? SlotSource_P2P : SlotSource_VideoNetClient) << i;
  }
}

// Pictures follow the size their view is drawn at, and so does their memory: a view made small
// gives back what its large pictures held.
TEST(MultiChannelDecoder, APictureMadeSmallerGivesBackTheMemoryOfTheLargerOne) {
  class DrawnSink : public RecordingSink {
   public:
    std::atomic<int> drawnCols{0}, drawnRows{0};
    PictureSize DrawnSize(int) const override { return {drawnCols.load(), drawnRows.load()}; }
    void StoreFrame(int channel, int rows, int cols, PictureBuffer& picture, int sourceType,
                    const StoreGuard& guard) override {
      lastCapacity = picture.capacity();
      RecordingSink::StoreFrame(channel, rows, cols, picture, sourceType, guard);
    }
    std::atomic<size_t> lastCapacity{0};
  };
  const auto frames = CaptureFrames(SDK_SIM_CODEC_H264, 640, 360, 0, 50);
  ASSERT_EQ(frames.size(), 50u);
  DrawnSink sink;
  MultiChannelDecoder decoder(sink);
  decoder.StartDecoder();
  for (int i = 0; i < 25; ++i) PushVnc(decoder, 9, frames[i]);
  ASSERT_TRUE(WaitUntil([&] { return sink.Count(9) == 25; }));
  EXPECT_GE(sink.lastCapacity.load(), PictureBytes(360, 640));
  sink.drawnCols = 160;
  sink.drawnRows = 90;
  for (int i = 25; i < 50; ++i) PushVnc(decoder, 9, frames[i]);
  ASSERT_TRUE(WaitUntil([&] { return sink.Count(9) == 50; }));
  const Picture last = sink.Pictures(9).back();
  EXPECT_EQ(last.cols, 160);
  EXPECT_EQ(last.rows, 90);
  EXPECT_LT(sink.lastCapacity.load(), 2 * PictureBytes(90, 160) + 1024);
}

// A channel counts as busy from its first packet and stops counting about a second after its
// last, which is what decides which channels share the workers.
TEST(MultiChannelDecoder, CountsChannelsBusyForASecondAfterTheirLastPacket) {
  const auto& h264 = H264Small();
  ASSERT_FALSE(h264.empty());
  RecordingSink sink;
  MultiChannelDecoder decoder(sink);
  decoder.StartDecoder();
  for (int ch = 0; ch < 6; ++ch) PushVnc(decoder, ch * 100, h264[0]);
  EXPECT_EQ(decoder.BusyChannels(), 6);
  // Channel 0 goes on at 25 frames a second; the others fall quiet.
  const auto start = std::chrono::steady_clock::now();
  int i = 1;
  EXPECT_TRUE(WaitUntil([&] {
    PushVnc(decoder, 0, h264[i++ % 60]);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    return decoder.BusyChannels() == 1;
  }));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  PushVnc(decoder, 500, h264[0]);
  EXPECT_EQ(decoder.BusyChannels(), 2);
}

// A channel takes libavcodec threads at a key frame only when it is offered them and needs
// them: a picture of at least 720p whose decoding costs more than half a core at its packets'
// pace, or, before its cost is known, one whose first key frame is as large as a stream's that one
// thread may not keep (4K, or 1080p of tens of Mbit/s). The cost is measured on its threads
// too, so a stream that got threads gives them back
// once it no longer needs them. Across a change no picture is lost or reordered, and each
// carries its own packet's arrival time though a frame-threaded context gives it out packets
// later.
TEST(ChannelDecoder, TakesThreadsOnlyForAStreamThatNeedsThemAndLosesNoPicture) {
  const auto large = CaptureFrames(SDK_SIM_CODEC_H264, 1280, 720, 0, 75);
  const auto fullHd = CaptureFrames(SDK_SIM_CODEC_H264, 1920, 1080, 0, 60);
  std::string error;
  const auto fullHd96M = CameraFrames({false, 1920, 1080, 96000, 50}, testing::TempDir(), &error);
  const auto& small = H264Small();
  ASSERT_EQ(large.size(), 75u);
  ASSERT_EQ(fullHd.size(), 60u);
  ASSERT_EQ(fullHd96M.size(), 50u) << error;
  ASSERT_FALSE(small.empty());
  constexpr int64_t kBurst = 1000;           // far faster than any core decodes
  constexpr int64_t kRealTime = 40'000'000;  // 25 frames a second
  constexpr int64_t kSlow = 1'000'000'000;   // one frame a second: cheap on any build
  struct Row {
    const char* what;
    const std::vector<CapturedFrame>& frames;
    int64_t spacingNs[3];  // from each packet of a second of 25 frames to the next
    int offered[3];        // threads offered in each second
    int threads[3];        // what the contexts decode with during that second
  } rows[] = {
      {"large pictures faster than real time, offered threads, then none",
       large,
       {kBurst, kBurst, kBurst},
       {3, 3, 1},
       {1, 3, 1}},
      {"the same, never offered threads", large, {kBurst, kBurst, kBurst}, {1, 1, 1}, {1, 1, 1}},
      {"large pictures at 25 a second",
       large,
       {kRealTime, kRealTime, kRealTime},
       {3, 3, 3},
       {1, 1, 1}},
      {"large pictures faster than real time, then at 25 a second on their threads",
       large,
       {kBurst, kRealTime, kRealTime},
       {3, 3, 3},
       {1, 3, 1}},
      {"small pictures faster than real time",
       small,
       {kBurst, kBurst, kBurst},
       {3, 3, 3},
       {1, 1, 1}},
      {"1080p at 96 Mbit/s, one a second: threaded from the first, shed once they prove cheap",
       fullHd96M,
       {kSlow, kSlow, kSlow},
       {3, 3, 3},
       {3, 1, 1}},
      {"1080p at 96 Mbit/s, never offered threads",
       fullHd96M,
       {kBurst, kBurst, kBurst},
       {1, 1, 1},
       {1, 1, 1}},
      {"1080p pictures of small key frames at 25 a second",
       fullHd,
       {kRealTime, kRealTime, kRealTime},
       {3, 3, 3},
       {1, 1, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<int64_t> arrivals;
    class ArrivalSink : public FrameSink {
     public:
      explicit ArrivalSink(std::vector<int64_t>& out) : out_(out) {}
      void StoreFrame(int, int, int, PictureBuffer&, int, const StoreGuard& g) override {
        out_.push_back(g.ArrivalNs());
      }

     private:
      std::vector<int64_t>& out_;
    } sink(arrivals);
    const std::atomic<uint32_t> generation{0};
    ChannelDecoder decoder(5);
    std::vector<int64_t> pushed;
    for (int i = 0; i < 75; ++i) {
      FramePacket packet =
          FramePacket::FromP2P(P2PDescriptor(row.frames[i % row.frames.size()], i * 40));
      packet.arrivalNs = i ? pushed.back() + row.spacingNs[(i - 1) / 25] : row.spacingNs[0];
      pushed.push_back(packet.arrivalNs);
      decoder.Decode(packet, sink, generation, row.offered[i / 25]);
      EXPECT_EQ(decoder.threads(), row.threads[i / 25]) << "frame " << i;
    }
    // A frame-threaded context still holds its last pictures; the rest came out in order.
    const size_t held = static_cast<size_t>(row.threads[2] - 1);
    ASSERT_EQ(arrivals.size(), 75u - held);
    for (size_t i = 0; i < arrivals.size(); ++i) {
      EXPECT_EQ(arrivals[i], pushed[i]) << "picture " << i;
    }
  }
}

// The workers' cores, less what the channels that need no threads cost and one for each that
// does, go to those that need threads, one at a time to the most cost per thread, until each
// has enough to carry half a core a thread or the most a channel may have.
TEST(ThreadShare, GivesSpareCoresToTheStreamsThatNeedThreadsByTheirCost) {
  constexpr int kWorkers = 8;
  constexpr int kMost = 3;
  struct Row {
    const char* what;
    int light;                  // channels that need no threads
    int lightCost;              // thousandths of a core, each
    std::vector<int> heavy;     // the costs of those that need threads
    std::vector<int> expected;  // their threads; the light ones keep one
  } rows[] = {
      {"fifteen light and one a little heavier than a core", 15, 40, {1100}, {3}},
      {"fifteen light and one under a core", 15, 40, {900}, {2}},
      {"one heavy stream alone, however heavy", 0, 0, {5000}, {kMost}},
      {"light streams that fill the workers", 127, 60, {1400}, {1}},
      {"one core left goes to the most cost per thread", 10, 480, {1200, 2000}, {1, 2}},
      {"two cores left: the second to the one that then carries more a thread",
       10,
       370,
       {1200, 2000},
       {2, 2}},
      {"as many heavy streams as workers", 0, 0, std::vector<int>(kWorkers, 1500),
       std::vector<int>(kWorkers, 1)},
  };
  for (const Row& row : rows) {
    std::vector<ChannelCost> costs(static_cast<size_t>(row.light), {row.lightCost, false});
    for (int cost : row.heavy) costs.push_back({cost, true});
    const std::vector<int> threads = ShareThreads(costs, kWorkers, kMost);
    ASSERT_EQ(threads.size(), row.light + row.heavy.size()) << row.what;
    for (int i = 0; i < row.light; ++i) EXPECT_EQ(threads[i], 1) << row.what << ", light " << i;
    for (size_t i = 0; i < row.heavy.size(); ++i) {
      EXPECT_EQ(threads[row.light + i], row.expected[i]) << row.what << ", heavy " << i;
    }
  }
}

// A stream that needs threads gets at least two, and keeps the threads it has while each of them
// would still carry more than the keep line, so its count follows the same lines as its need: a
// cost between the keep and the take line gives no fewer threads than needing them means.
TEST(ThreadShare, AStreamThatNeedsThreadsKeepsThemBetweenTheKeepAndTheTakeLine) {
  constexpr int kWorkers = 8;
  constexpr int kMost = 3;
  struct Row {
    const char* what;
    ChannelCost cost;
    int expected;
  } rows[] = {
      {"just over the keep line, on two", {kKeepThreadsCostMilli + 10, true, 2}, 2},
      {"between the lines, on two", {450, true, 2}, 2},
      {"just under the take line, on one", {kTakeThreadsCostMilli - 1, true, 1}, 2},
      {"just over the keep line, on three: two carry it", {kKeepThreadsCostMilli + 10, true, 3}, 2},
      {"a core, on three: two would carry half a core each", {1000, true, 3}, 3},
      {"a core, on one: takes two", {1000, true, 1}, 2},
      {"0.7 of a core, on three: two carry it", {700, true, 3}, 2},
      {"a core and a half, on two", {1500, true, 2}, 3},
  };
  for (const Row& row : rows) {
    // Fifteen light streams beside it leave cores to spare.
    std::vector<ChannelCost> costs(15, {40, false, 1});
    costs.push_back(row.cost);
    const std::vector<int> threads = ShareThreads(costs, kWorkers, kMost);
    ASSERT_EQ(threads.size(), 16u) << row.what;
    EXPECT_EQ(threads.back(), row.expected) << row.what;
    EXPECT_EQ(std::count(threads.begin(), threads.end() - 1, 1), 15) << row.what;
  }
}

// The cost a channel reports is the CPU time of every thread that decodes and stores its
// pictures over its last whole group, against its packets' pace, whether its contexts run frame
// threads or not and whether its queue dropped packets before the group: the process's own CPU
// clock over the same packets agrees within a fifth. The stores burn CPU on the decoding thread,
// as a conversion of large pictures does, so that the stream needs threads.
TEST(ChannelDecoder, ReportsTheCpuTimeOfAllItsThreadsWhateverItsThreadsAndDrops) {
  const auto large = CaptureFrames(SDK_SIM_CODEC_H264, 1280, 720, 0, 75);
  ASSERT_EQ(large.size(), 75u);
  ASSERT_TRUE(large[50].flags);
  constexpr int64_t kSpacingNs = 20'000'000;
  constexpr int64_t kStoreCpuNs = 12'000'000;
  constexpr int kMeasuredFrom = 50;  // a key frame; the group up to the next one is measured
  constexpr int kMeasuredTo = 75;
  struct Row {
    const char* what;
    int offered;
    int threads;      // what the measured group decodes with
    int droppedFrom;  // packets in [droppedFrom, kMeasuredFrom) never reach it
  } rows[] = {
      {"frame threads, nothing dropped", 3, 3, kMeasuredFrom},
      {"frame threads, twenty packets dropped up to the key frame", 3, 3, 30},
      {"one thread, twenty packets dropped up to the key frame", 1, 1, 30},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    RecordingSink sink;
    sink.onStore = [](int, const StoreGuard&) { BurnCpu(kStoreCpuNs); };
    const std::atomic<uint32_t> generation{0};
    ChannelDecoder decoder(5);
    int64_t processFrom = 0;
    int measured = 0;
    for (int i = 0; i <= kMeasuredTo; ++i) {
      if (i >= row.droppedFrom && i < kMeasuredFrom) continue;
      FramePacket packet = FramePacket::FromP2P(P2PDescriptor(large[i % 75], i * 40));
      packet.arrivalNs = (i + 1) * kSpacingNs;
      packet.sequence = i + 1;
      if (i == kMeasuredFrom) processFrom = CpuNs(CLOCK_PROCESS_CPUTIME_ID);
      if (i == kMeasuredTo) {
        const int64_t spent = CpuNs(CLOCK_PROCESS_CPUTIME_ID) - processFrom;
        decoder.Decode(packet, sink, generation, row.offered);
        // The group's packets came kSpacingNs apart: its cost times its span is its CPU time.
        const int64_t reported =
            int64_t{decoder.CostMilli()} * (kMeasuredTo - kMeasuredFrom) * kSpacingNs / 1000;
        EXPECT_NEAR(static_cast<double>(reported), static_cast<double>(spent), spent * 0.2)
            << "reported " << reported / 1e6 << " ms, spent " << spent / 1e6 << " ms";
        break;
      }
      decoder.Decode(packet, sink, generation, row.offered);
      if (i >= kMeasuredFrom) {
        ++measured;
        EXPECT_EQ(decoder.threads(), row.threads) << "packet " << i;
      }
    }
    EXPECT_EQ(measured, kMeasuredTo - kMeasuredFrom);
  }
}

// A stream whose first key frame is as large as a stream's that one thread may not keep (4K, or
// 1080p of tens of Mbit/s) decodes on libavcodec threads from its first picture, shared out at
// that key frame; 1080p of small key frames and 720p, whose cost is not known yet, stay on one.
TEST(MultiChannelDecoder, AStreamOfLargeKeyFramesDecodesOnThreadsFromItsFirstPicture) {
  std::string error;
  const auto fullHd96M = CameraFrames({false, 1920, 1080, 96000, 5}, testing::TempDir(), &error);
  ASSERT_EQ(fullHd96M.size(), 5u) << error;
  constexpr int kMost = MultiChannelDecoder::kMaxThreadsPerChannel;
  struct Row {
    const char* what;
    std::vector<CapturedFrame> frames;
    int width;
    int threads;
  } rows[] = {
      {"H.264 1920 x 1080 at 96 Mbit/s", fullHd96M, 1920, kMost},
      {"H.265 3840 x 2160", CaptureFrames(SDK_SIM_CODEC_H265, 3840, 2160, 0, 5), 3840, kMost},
      {"H.264 1920 x 1080 of small key frames", CaptureFrames(SDK_SIM_CODEC_H264, 1920, 1080, 0, 5),
       1920, 1},
      {"H.264 1280 x 720", CaptureFrames(SDK_SIM_CODEC_H264, 1280, 720, 0, 5), 1280, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const auto& frames = row.frames;
    ASSERT_EQ(frames.size(), 5u);
    RecordingSink sink;
    MultiChannelDecoder decoder(sink);
    decoder.StartDecoder();
    for (const auto& f : frames) PushVnc(decoder, 8, f);
    // A frame-threaded context holds its last threads - 1 pictures.
    ASSERT_TRUE(WaitUntil([&] { return sink.Count(8) >= 5u - (row.threads - 1); }));
    EXPECT_EQ(decoder.Threads(8), row.threads);
    for (const Picture& p : sink.Pictures(8)) EXPECT_EQ(p.cols, row.width);
    decoder.Stop();
  }
}

// On a wall of sixteen busy 720p channels, one whose pictures cost the worker 30 ms of CPU each
// at 25 a second is given libavcodec threads at its next key frame, and the light ones stay on
// one.
TEST(MultiChannelDecoder, AHeavyStreamOnAFullWallGetsThreadsWhileTheLightOnesKeepOne) {
  const auto large = CaptureFrames(SDK_SIM_CODEC_H264, 1280, 720, 0, 75);
  ASSERT_EQ(large.size(), 75u);
  constexpr int kHeavy = 15;
  RecordingSink sink;
  sink.onStore = [](int channel, const StoreGuard&) {
    if (channel == kHeavy) BurnCpu(30'000'000);
  };
  MultiChannelDecoder decoder(sink);
  decoder.StartDecoder();
  const auto start = std::chrono::steady_clock::now();
  int i = 0;
  for (; i < 25 * 5 && decoder.Threads(kHeavy) == 1; ++i) {
    std::this_thread::sleep_until(start + std::chrono::milliseconds(40 * i));
    for (int ch = 0; ch <= kHeavy; ++ch) PushVnc(decoder, ch, large[i % 75]);
  }
  EXPECT_EQ(decoder.BusyChannels(), kHeavy + 1);
  EXPECT_GT(decoder.Threads(kHeavy), 1) << "after " << i << " frames";
  int light = 0;
  for (int ch = 0; ch < kHeavy; ++ch, ++light) EXPECT_EQ(decoder.Threads(ch), 1) << ch;
  EXPECT_EQ(light, 15);
  decoder.Stop();
}

// A picture larger than any camera makes is dropped with one red line for the burst, before the
// conversion sizes a buffer for it; the channel then shows its next good stream.
TEST(MultiChannelDecoder, DropsPicturesLargerThanAnyCameraAndGoesOn) {
  const auto& good = H264Small();
  ASSERT_FALSE(good.empty());
  struct Row {
    const char* what;
    bool hevc;
    int width;
    int height;
  } rows[] = {
      {"H.264 8200 pixels wide", false, 8200, 16},
      {"H.264 8200 pixels high", false, 16, 8200},
      {"H.265 8200 pixels wide", true, 8200, 64},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::string error;
    const auto huge =
        CameraFrames({row.hevc, row.width, row.height, 300, 5}, testing::TempDir(), &error);
    ASSERT_EQ(huge.size(), 5u) << error;
    RecordingSink sink;
    MultiChannelDecoder decoder(sink);
    decoder.StartDecoder();
    // Past the last row's line: the limit lets one through a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    BeginConsoleCapture();
    for (const auto& f : huge) PushVnc(decoder, 3, f);
    for (int i = 0; i < 25; ++i) PushVnc(decoder, 3, good[i]);
    ASSERT_TRUE(WaitUntil([&] { return sink.Count(3) == 25; }));
    const auto lines = platform_test::ConsoleCaptureEnd();
    int dropLines = 0;
    for (const auto& rec : lines) {
      if (rec.second.find("larger than any camera") == std::string::npos) continue;
      ++dropLines;
      EXPECT_EQ(rec.first, FOREGROUND_RED | FOREGROUND_INTENSITY) << rec.second;
      EXPECT_NE(rec.second.find(std::to_string(row.width) + " x " + std::to_string(row.height)),
                std::string::npos)
          << rec.second;
    }
    EXPECT_EQ(dropLines, 1);
    EXPECT_FALSE(sink.badSize());
    for (const Picture& p : sink.Pictures(3)) {
      EXPECT_EQ(p.cols, 320);
      EXPECT_EQ(p.rows, 240);
    }
  }
}

TEST(MultiChannelDecoder, RefusesBadChannelsAndPayloads) {
  const auto& h264 = H264Small();
  ASSERT_FALSE(h264.empty());
  RecordingSink sink;
  MultiChannelDecoder decoder(sink);
  BeginConsoleCapture();

  std::vector<uint8_t> oversize(MultiChannelDecoder::kMaxPayloadBytes + 1, 0);
  // What the key frame of a 4K stream at 80 Mbit/s comes to.
  std::vector<uint8_t> heavyKey(5u << 20, 0);
  const CapturedFrame key = h264[0];
  struct Row {
    const char* what;
    int channel;
    const uint8_t* data;
    uint32_t length;
    size_t queued;  // on that channel afterwards, for either SDK
  } rows[] = {
      {"channel -1", -1, key.bytes.data(), static_cast<uint32_t>(key.bytes.size()), 0},
      {"channel 2000", 2000, key.bytes.data(), static_cast<uint32_t>(key.bytes.size()), 0},
      {"null payload", 5, nullptr, 100, 0},
      {"zero length", 5, key.bytes.data(), 0, 0},
      {"larger than any recorder frame", 5, oversize.data(), static_cast<uint32_t>(oversize.size()),
       0},
      {"channel 1999", 1999, key.bytes.data(), static_cast<uint32_t>(key.bytes.size()), 2},
      {"a 4K key frame of 5 MiB, twice", 6, heavyKey.data(), static_cast<uint32_t>(heavyKey.size()),
       2},
  };
  for (const Row& row : rows) {
    VideoNetFrameInfo vnc{};
    vnc.data = row.data;
    vnc.length = row.length;
    P2PFrameInfo p2p{};
    p2p.data = row.data;
    p2p.length = row.length;
    decoder.pushFrame(row.channel, vnc);
    decoder.pushFrame_p2p(row.channel, p2p);
    EXPECT_EQ(decoder.QueuedPackets(row.channel), row.queued) << row.what;
  }
  const auto lines = platform_test::ConsoleCaptureEnd();
  ASSERT_FALSE(lines.empty());
  // Uncoloured, and only once for the burst.
  EXPECT_EQ(lines[0].second, "pushFrame_p2p error\n");
  EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
