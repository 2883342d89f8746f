// Closing a P2P view, through the export and through the popup's close command: the SDK calls
// of the first close, and a second close that leaves alone the stream the SDK has since given
// the same handle.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "channel_slot.h"
#include "view_menu.h"
#include "wall_fixture.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

// Where the channel's flat colour lies in a view's cell of the 2 x 2 grid.
bool CellShows(ViewerWall& wall, int view, int channel) {
  const int cw = (kWidth - 2) / 2, ch = (kHeight - 2) / 2;
  return Near(wall.At((view % 2) * cw + cw / 2, (view / 2) * ch + ch / 5), ChannelRgb(channel));
}

// When the slot's latest picture arrived.
int64_t Arrival(ChannelSlot& slot) {
  std::lock_guard<std::mutex> lock(slot.frameMutex);
  return slot.arrivalNs;
}

TEST(ViewClose, AP2PViewClosesOnceAndASecondCloseSparesTheStreamThatReusedItsHandle) {
  Recorder recorder;  // the decoder runs
  ASSERT_EQ(kvZWP2PVNClient_Start(), 0);
  SdkSimRecorder rec;
  SdkSim_DefaultRecorder(&rec);
  const int huser = LoginThroughLibrary(Family::P2P, rec);
  ASSERT_GT(huser, 0);
  ViewerWall wall(kWidth, kHeight);
  ASSERT_TRUE(wall.StartAndWait());

  const struct {
    const char* what;
    int view, reuser;  // the view closed twice, and the view of the stream that reuses its handle
    int channel, reuserChannel;
    std::function<int(int view)> close;
  } rows[] = {
      {"kvVideoClose", 0, 1, 4, 9, [](int view) { return kvVideoClose(view); }},
      {"the popup's close", 2, 3, 5, 11,
       [&](int view) {
         {
           const auto lock = wall.viewer->LockUi();
           wall.viewer->selectedView = view + 1;  // a command no menu produced: the selection
         }
         ConMenu_Exit(nullptr, 0);
         return 0;
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const int64_t stream = ConnectThroughLibrary(Family::P2P, huser, row.channel, false);
    ASSERT_NE(stream, -1);
    ASSERT_EQ(RegisterThroughLibrary(Family::P2P, stream, huser, row.view), 0);
    ASSERT_EQ(ControlThroughLibrary(Family::P2P, stream, 1), 0);
    ASSERT_TRUE(wall.Shows([&] { return CellShows(wall, row.view, row.channel); }));
    ChannelSlot& slot = wall.viewer->channelSlots[wall.viewer->m_video_map.Find(row.view)];

    SdkSim_ClearLog();
    EXPECT_EQ(row.close(row.view), 0);
    const std::string h = std::to_string(stream);
    EXPECT_EQ(SdkCalls(), (std::vector<std::string>{"ZWP2PVNClient_StreamMediaControl " + h + " 2",
                                                    "ZWP2PVNClient_RealStreamDisconnect " + h}));
    EXPECT_FALSE(slot.hasVideo.load());
    EXPECT_TRUE(wall.Shows([&] { return !CellShows(wall, row.view, row.channel); }));
    // A quality change of the closed view does nothing: it has no stream left to change.
    SdkSim_ClearLog();
    {
      const auto lock = wall.viewer->LockUi();
      wall.viewer->selectedView = row.view + 1;
    }
    ConMenu_Resolution_HIGH();
    EXPECT_EQ(SdkCalls(), std::vector<std::string>{}) << "a quality change reached the SDK";

    // The SDK hands the closed stream's number to the next one, shown in another view.
    ASSERT_EQ(SdkSim_ReuseStreamHandle(stream), 0);
    const int64_t reused = ConnectThroughLibrary(Family::P2P, huser, row.reuserChannel, false);
    ASSERT_EQ(reused, stream);
    ASSERT_EQ(RegisterThroughLibrary(Family::P2P, reused, huser, row.reuser), 0);
    ASSERT_EQ(ControlThroughLibrary(Family::P2P, reused, 1), 0);
    ASSERT_TRUE(wall.Shows([&] { return CellShows(wall, row.reuser, row.reuserChannel); }));

    SdkSim_ClearLog();
    EXPECT_EQ(row.close(row.view), 0);
    EXPECT_EQ(SdkCalls(), std::vector<std::string>{}) << "the second close reached the SDK";
    ChannelSlot& reuserSlot = wall.viewer->channelSlots[wall.viewer->m_video_map.Find(row.reuser)];
    for (int picture = 0; picture < 5; ++picture) {
      const int64_t last = Arrival(reuserSlot);
      ASSERT_TRUE(WaitUntil([&] { return Arrival(reuserSlot) != last; }, std::chrono::seconds(5)))
          << "the stream that reused the handle stopped delivering";
    }
    EXPECT_TRUE(wall.Shows([&] { return CellShows(wall, row.reuser, row.reuserChannel); }));
  }
}

}  // namespace
