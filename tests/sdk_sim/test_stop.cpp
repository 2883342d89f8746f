// The stop guarantee: once StreamMediaControl(h, 2), RealStreamDisconnect(h) or the SDK's Stop
// has returned, no callback of that stream runs or starts; one stream's callbacks never overlap
// and come in order.
#include <atomic>
#include <memory>
#include <thread>

#include "sim_fixture.h"

using namespace simtest;

namespace {

// One per stream, passed to its callback as `user`. `handle` and `sdk` are plain fields because
// startAll writes them before the stream starts; the rest changes while callbacks run, so it is
// atomic.
struct Watched {
  Sdk sdk = Sdk::Vnc;
  int64_t handle = 0;
  std::atomic<int> inside{0};
  std::atomic<bool> stopped{false};
  std::atomic<bool> stop_from_inside{false};
  std::atomic<int> frames{0};
  // -1 means no frame has arrived yet, so the first one may carry any sequence.
  std::atomic<int64_t> last_sequence{-1};
};

std::atomic<int> g_violations{0};
std::atomic<int> g_overlaps{0};
std::atomic<int> g_out_of_order{0};

void onFrame(Watched* w, int64_t stream, uint32_t sequence) {
  // fetch_add returns the count before this call; anything but 0 means another callback of the
  // stream is still inside.
  if (w->inside.fetch_add(1) != 0) ++g_overlaps;
  if (w->stopped.load() || stream != w->handle) ++g_violations;
  // After sequence 4 only 5 passes, and 6 counts as out of order. A 0 is accepted at any time,
  // since numbering may begin again.
  if (static_cast<int64_t>(sequence) != w->last_sequence.load() + 1 &&
      w->last_sequence.load() != -1 && sequence != 0)
    ++g_out_of_order;
  w->last_sequence.store(sequence);
  ++w->frames;
  std::this_thread::sleep_for(std::chrono::milliseconds(1));  // a stop lands inside it
  // exchange clears the request, so a single callback carries out the stop. The stop is called
  // from within the stream's own callback and so cannot wait for that callback to end; this branch
  // also keeps the callback from counting itself as a violation.
  if (w->stop_from_inside.exchange(false)) {
    EXPECT_EQ(0, control(w->sdk, stream, 2));
    w->stopped.store(true);  // from here on a callback of this stream is a fault
  } else if (w->stopped.load()) {
    ++g_violations;  // still running when the stop returned
  }
  w->inside.fetch_sub(1);
}

// `user` is the Watched registered in startAll; the two SDKs differ only in the type of the frame
// info.
int vncFrame(int64_t stream, const VideoNetFrameInfo* info, void* user) {
  onFrame(static_cast<Watched*>(user), stream, info->sequence);
  return 0;
}

int p2pFrame(int64_t stream, const P2PFrameInfo* info, void* user) {
  onFrame(static_cast<Watched*>(user), stream, info->sequence);
  return 0;
}

bool waitUntilInside(const Watched& w) {
  const auto deadline = std::chrono::steady_clock::now() + kWait;
  while (w.inside.load() == 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

class StopGuarantee : public SimTest {
 protected:
  void startAll(int count) {
    const int vnc = login(Sdk::Vnc, "TEST-B"), p2p = login(Sdk::P2p, "TEST-B");
    for (int i = 0; i < count; ++i) {
      // Held by pointer so that the address registered as `user` stays the same when the vector
      // grows.
      auto w = std::make_unique<Watched>();
      w->sdk = i % 2 ? Sdk::P2p : Sdk::Vnc;
      ASSERT_EQ(0, connect(w->sdk, w->sdk == Sdk::Vnc ? vnc : p2p, i,
                           w->sdk == Sdk::Vnc ? VNC_STREAM_LOW : ZWP_STREAM_LOW, &w->handle));
      // Registered before the start, so the callback sees the stream's frames from the first one
      // on.
      ASSERT_EQ(0, w->sdk == Sdk::Vnc ? VideoNetClient_StreamMediaCB(w->handle, vncFrame, w.get())
                                      : ZWP2PVNClient_StreamMediaCB(w->handle, p2pFrame, w.get()));
      ASSERT_EQ(0, control(w->sdk, w->handle, 1));
      streams.push_back(std::move(w));
    }
    // Every stream must be delivering before a test stops it, or a stop would prove nothing.
    ASSERT_TRUE(waitUntil([&] {
      for (auto& w : streams)
        if (w->frames < 3) return false;
      return true;
    }));
  }
  void TearDown() override {
    // The base teardown goes first, so whatever callbacks do during it is still counted in the
    // checks below.
    SimTest::TearDown();
    EXPECT_EQ(0, g_violations.load()) << "callbacks after their stream was stopped";
    EXPECT_EQ(0, g_overlaps.load()) << "two callbacks of one stream at once";
    EXPECT_EQ(0, g_out_of_order.load());
  }
  std::vector<std::unique_ptr<Watched>> streams;
};

}  // namespace

TEST_F(StopGuarantee, NoCallbackAfterStopWith64Streams) {
  startAll(64);
  // Four ways to stop, at once from several threads.
  std::vector<std::thread> stoppers;
  for (int t = 0; t < 4; ++t) {
    stoppers.emplace_back([&, t] {
      // Steps of four give each thread its own streams. Even indices are Vnc and odd ones P2p, so
      // threads 0 and 2 stop Vnc streams while 1 and 3 stop P2p streams.
      for (size_t i = t; i < streams.size(); i += 4) {
        Watched& w = *streams[i];
        // Stop while a callback of the stream runs: the stop must wait for it.
        EXPECT_TRUE(waitUntilInside(w));
        // Streams 0-3 take case 0, 4-7 case 1, 8-11 the default, then 12-15 case 0 again, so both
        // SDKs meet each way.
        switch (i / 4 % 3) {
          case 0:
            EXPECT_EQ(0, control(w.sdk, w.handle, 2));
            // Set only after the call has returned: a callback that sees it on entry or after its
            // sleep has broken the guarantee.
            w.stopped = true;
            EXPECT_EQ(0, w.inside.load());
            break;
          case 1:
            EXPECT_EQ(0, disconnect(w.sdk, w.handle));
            w.stopped = true;
            EXPECT_EQ(0, w.inside.load());
            break;
          default:
            // Only a request: the stream's callback does the stop and sets `stopped` itself.
            w.stop_from_inside = true;
            break;
        }
      }
    });
  }
  for (auto& t : stoppers) t.join();
  // The joined threads have finished their own stops, but those requested from inside may still be
  // pending.
  ASSERT_TRUE(waitUntil([&] {
    for (auto& w : streams)
      if (!w->stopped) return false;
    return true;
  }));
  // Give a wrongly running stream the time for a few more frames.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  for (auto& w : streams) EXPECT_EQ(0, w->inside.load());
}

TEST_F(StopGuarantee, SdkStopEndsEveryStreamAndItsHandles) {
  startAll(16);
  // Both SDKs stop at the same time while their streams deliver, and `stopped` is set only after
  // both calls have returned.
  std::thread vnc([] { EXPECT_EQ(0, VideoNetClient_Stop()); });
  std::thread p2p([] { EXPECT_EQ(0, ZWP2PVNClient_Stop()); });
  vnc.join();
  p2p.join();
  for (auto& w : streams) {
    w->stopped = true;
    EXPECT_EQ(0, w->inside.load());
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  for (auto& w : streams) {
    EXPECT_NE(0, control(w->sdk, w->handle, 1)) << "a stream outlived its SDK's Stop";
    EXPECT_NE(0, disconnect(w->sdk, w->handle));
  }
  int huser = 0;
  EXPECT_EQ(VNC_ERR_NOT_STARTED, vncLogin("10.0.0.5", 8000, "tester", "s3cret-pw", &huser));
}

namespace {

// 1 stands for "not called yet" in both results.
std::atomic<int> g_stop_result{1};
std::atomic<int> g_disconnect_result{1};

int stopSdkFromCallback(int64_t stream, const VideoNetFrameInfo*, void*) {
  if (g_stop_result.load() == 1) {
    g_stop_result = VideoNetClient_Stop();
    // Stored last, so a test that sees this result change can also read the result of the stop.
    g_disconnect_result = VideoNetClient_RealStreamDisconnect(stream);
  }
  return 0;
}

}  // namespace

TEST_F(SimTest, StopInsideACallbackIsRefusedButDisconnectWorks) {
  g_stop_result = 1;
  g_disconnect_result = 1;
  const int huser = login(Sdk::Vnc);
  int64_t stream = -1;
  ASSERT_EQ(0, connect(Sdk::Vnc, huser, 0, VNC_STREAM_LOW, &stream));
  ASSERT_EQ(0, VideoNetClient_StreamMediaCB(stream, stopSdkFromCallback, nullptr));
  ASSERT_EQ(0, control(Sdk::Vnc, stream, 1));
  ASSERT_TRUE(waitUntil([] { return g_disconnect_result.load() != 1; }));
  EXPECT_EQ(VNC_ERR_IN_CALLBACK, g_stop_result.load());
  EXPECT_EQ(0, g_disconnect_result.load());
  EXPECT_EQ(VNC_ERR_HANDLE, control(Sdk::Vnc, stream, 1));
  // Outside a callback the same call succeeds, so the refused attempt left the SDK running.
  EXPECT_EQ(0, VideoNetClient_Stop());
}

namespace {

struct Restarted {
  std::atomic<int> frames{0};
  std::atomic<int> keyless_starts{0};
};

int slowFrame(int64_t, const VideoNetFrameInfo* info, void* user) {
  auto* r = static_cast<Restarted*>(user);
  // A started stream numbers its frames from 0, so a frame 0 without the key flag is a start in
  // mid-sequence.
  if (info->sequence == 0 && !(info->flags & VNC_FRAME_FLAG_KEY)) ++r->keyless_starts;
  ++r->frames;
  // With 16 streams due on one thread, the last waits about 15 x 3 = 45 ms, time enough for a
  // restart to land in.
  std::this_thread::sleep_for(std::chrono::milliseconds(3));  // the other due streams wait
  return 0;
}

}  // namespace

// Streams of one loop fall due together, so a thread delivers them one after another; one of
// them stopped and started again while it waits its turn must begin afresh, from a key frame.
TEST_F(SimTest, RestartWhileWaitingForItsTurnBeginsAgainFromAKeyFrame) {
  ASSERT_EQ(0, SdkSim_Prepare(SDK_SIM_CODEC_H264, 64, 64, 0, 25));
  const int huser = login(Sdk::Vnc, "TEST-B");
  Restarted seen;
  std::vector<int64_t> handles(16);
  for (int64_t& h : handles) {
    ASSERT_EQ(0, connect(Sdk::Vnc, huser, 0, VNC_STREAM_LOW, &h));
    ASSERT_EQ(0, VideoNetClient_StreamMediaCB(h, slowFrame, &seen));
    ASSERT_EQ(0, control(Sdk::Vnc, h, 1));
  }
  ASSERT_TRUE(waitUntil([&] { return seen.frames.load() >= 32; }));
  for (int i = 0; i < 400; ++i) {
    // 7 and 16 share no factor, so the order 0, 7, 14, 5, ... reaches all 16 handles before
    // repeating; 400 rounds restart each one 25 times.
    const int64_t h = handles[static_cast<size_t>(i * 7) % handles.size()];
    ASSERT_EQ(0, control(Sdk::Vnc, h, 2));
    ASSERT_EQ(0, control(Sdk::Vnc, h, 1));
  }
  const int before = seen.frames.load();
  ASSERT_TRUE(waitUntil([&] { return seen.frames.load() >= before + 32; }));
  // The callbacks write to `seen` on this stack frame, so every stream has to end before the test
  // returns.
  for (int64_t h : handles) EXPECT_EQ(0, disconnect(Sdk::Vnc, h));
  EXPECT_EQ(0, seen.keyless_starts.load());
}
