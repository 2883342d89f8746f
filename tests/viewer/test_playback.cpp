// A VideoNetClient playback stream in a slot the host chooses: its identity in the slot, its
// pictures in a view mapped to the slot, its 19-byte control packets dropped, and the live
// registry and the view map left as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel_slot.h"
#include "stream_registry.h"
#include "wall_fixture.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

std::vector<int> ViewMap(RenderMain& viewer) {
  std::vector<int> out;
  for (int view = 0; view < 128; ++view) out.push_back(viewer.m_video_map.Find(view));
  return out;
}

// Waits until the SDK has stopped calling back, and returns the callbacks delivered so far.
int64_t SettledDeliveries() {
  int64_t last = SdkSim_FramesDelivered();
  for (int quiet = 0; quiet < 5;) {
    Sleep(20);
    const int64_t now = SdkSim_FramesDelivered();
    quiet = now == last ? quiet + 1 : 0;
    last = now;
  }
  return last;
}

TEST(Playback, AHistoryStreamFillsTheChosenSlotAndShowsInAViewMappedToIt) {
  Recorder recorder;
  ViewerWall wall(kWidth, kHeight);
  ASSERT_TRUE(wall.StartAndWait());
  kvVideoGLSetMonitor(1, 1);
  RenderMain& viewer = *wall.viewer;
  const int nextLive = g_stream_registry.NextSlot();
  const std::vector<int> views = ViewMap(viewer);
  ASSERT_EQ(views, std::vector<int>(128, -1));

  const struct {
    const char* what;
    int slot, channel;
  } rows[] = {
      {"a slot below the live ones", 3, 6},
      {"a slot above them", 45, 13},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const int64_t stream =
        ConnectThroughLibrary(Family::VideoNetClient, recorder.huser, row.channel, false);
    ASSERT_NE(stream, -1);
    const std::vector<int> mapped = ViewMap(viewer);
    testing::internal::CaptureStdout();
    const int result = kvVideoNetClient_HistoryStreamCB(stream, recorder.huser, row.slot);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(
                  "Success, VideoNetClient_HistoryStreamCB : 0\n"),
              std::string::npos);
    ASSERT_EQ(result, 0);

    ChannelSlot& slot = viewer.channelSlots[row.slot];
    EXPECT_EQ(slot.hStream.load(), stream);
    EXPECT_EQ(slot.huser.load(), recorder.huser);
    EXPECT_EQ(slot.view_channel.load(), row.channel) << "the device channel of its connect";
    EXPECT_EQ(slot.quality.load(), StreamQuality_Low) << "the stream type of its connect";
    EXPECT_EQ(g_stream_registry.FindSlot({StreamFamily::VideoNetClient, stream, recorder.huser}),
              -1)
        << "no live entry: its frames go by the slot they carry";
    EXPECT_EQ(g_stream_registry.NextSlot(), nextLive);
    EXPECT_EQ(ViewMap(viewer), mapped);

    // Shown once a view maps to the slot; the host does that.
    ASSERT_EQ(ControlThroughLibrary(Family::VideoNetClient, stream, 1), 0);
    viewer.m_video_map.Set(0, row.slot);
    EXPECT_TRUE(wall.Shows([&] { return Near(wall.At(kWidth / 2, 60), ChannelRgb(row.channel)); }));

    // Control packets among its frames never reach the decoder; every other frame does.
    constexpr int kInjected = 5;
    ASSERT_EQ(ControlThroughLibrary(Family::VideoNetClient, stream, 2), 0);
    const int64_t delivered = SettledDeliveries();
    const int64_t received = g_decoder.GetStats().receivedFrames;
    ASSERT_EQ(SdkSim_InjectFrames(stream, SDK_SIM_BAD_19_BYTES, kInjected), 0);
    ASSERT_EQ(ControlThroughLibrary(Family::VideoNetClient, stream, 1), 0);
    ASSERT_TRUE(WaitUntil([&] { return SdkSim_FramesDelivered() >= delivered + kInjected + 10; }));
    ASSERT_EQ(ControlThroughLibrary(Family::VideoNetClient, stream, 2), 0);
    const int64_t deliveredNow = SettledDeliveries() - delivered;
    EXPECT_GE(deliveredNow, kInjected + 10);
    EXPECT_EQ(g_decoder.GetStats().receivedFrames - received, deliveredNow - kInjected);
    EXPECT_TRUE(Near(wall.At(kWidth / 2, 60), ChannelRgb(row.channel)));
  }
  viewer.m_video_map.Set(0, -1);
  EXPECT_EQ(ViewMap(viewer), views);
  EXPECT_EQ(g_stream_registry.NextSlot(), nextLive);
}

}  // namespace
