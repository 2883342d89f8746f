// Each stream stays with its view: quality changes that fail or race a close, refused
// registrations, playback slots, a replaced viewer, and the bookkeeping of days of reconnects.
// Driven through the exports and the menu commands (as the window procedure runs them for
// WM_COMMAND), read back from the simulator's call log and the window's pixels.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "channel_slot.h"
#include "console_test_seam.h"
#include "view_menu.h"
#include "wall_fixture.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

std::string Prefix(Family family) {
  return family == Family::VideoNetClient ? "VideoNetClient_" : "ZWP2PVNClient_";
}

// Streams the simulator's log says were connected and not disconnected since its last clear.
std::set<int64_t> StillConnected() {
  std::set<int64_t> open;
  std::istringstream lines(SdkLog());
  for (std::string line; std::getline(lines, line);) {
    const size_t ok = line.find(" -> 0");
    if (ok == std::string::npos) continue;
    if (line.find("RealStreamConnect") != std::string::npos) {
      const size_t at = line.find("stream=", ok);
      if (at != std::string::npos) open.insert(std::stoll(line.substr(at + 7)));
    } else if (line.find("RealStreamDisconnect ") != std::string::npos) {
      open.erase(std::stoll(line.substr(line.find(' ') + 1)));
    }
  }
  return open;
}

// Red console lines that hold text.
bool SaidInRed(const std::vector<platform_test::ConsoleRecord>& console, const char* text) {
  for (const auto& r : console) {
    if (r.first == (FOREGROUND_RED | FOREGROUND_INTENSITY) &&
        r.second.find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// A wall of 2 x 2 views on a recorder of 16 channels of 640 x 360 (low) and 1280 x 720 (high)
// pictures, logged in through both SDKs.
class ViewStreams : public ::testing::Test {
 protected:
  void SetUp() override {
    AllocConsole();  // the red lines are read back from it
    SdkSim_Reset();
    rec_ = UseRecorder(0);
    for (int ch = 0; ch < 16; ++ch) SdkSim_Prepare(SDK_SIM_CODEC_H264, 640, 360, ch, 25);
    ASSERT_EQ(kvVideoNetClient_Start(), 0);
    ASSERT_EQ(kvZWP2PVNClient_Start(), 0);
    wall_ = std::make_unique<ViewerWall>(kWidth, kHeight);
    ASSERT_TRUE(wall_->StartAndWait());
  }
  void TearDown() override {
    wall_.reset();
    kvVideoNetClient_Stop();
    kvZWP2PVNClient_Stop();
    SdkSim_Reset();
  }

  // One stream a device channel, as some recorders allow.
  void OneStreamAChannel() {
    rec_.streams_per_channel = 1;
    ASSERT_EQ(SdkSim_AddRecorder(&rec_), 0);
  }

  int Login(Family family) {
    int& huser = family == Family::P2P ? p2pUser_ : vncUser_;
    if (huser == 0) huser = LoginThroughLibrary(family, rec_);
    return huser;
  }

  struct Shown {
    Family family;
    int huser;
    int64_t stream;
    int slot;
  };
  // Device channel `channel` live in view, started and showing.
  Shown Show(Family family, int channel, int view, bool high = false) {
    Shown s{family, Login(family), -1, -1};
    s.stream = ConnectThroughLibrary(family, s.huser, channel, high);
    EXPECT_NE(s.stream, -1);
    EXPECT_EQ(RegisterThroughLibrary(family, s.stream, s.huser, view), 0);
    EXPECT_EQ(ControlThroughLibrary(family, s.stream, 1), 0);
    s.slot = viewer().m_video_map.Find(view);
    EXPECT_TRUE(wall_->Shows([&] { return CellShows(view, channel); })) << "view " << view;
    return s;
  }

  // The quality command on view, as the window procedure runs it for a posted WM_COMMAND.
  void ChangeQuality(int view, bool high) {
    {
      const auto lock = viewer().LockUi();
      viewer().selectedView = view + 1;
    }
    if (high) {
      ConMenu_Resolution_HIGH();
    } else {
      ConMenu_Resolution_LOW();
    }
  }

  bool CellShows(int view, int channel) {
    const int cw = (kWidth - 2) / 2, ch = (kHeight - 2) / 2;
    return Near(wall_->At((view % 2) * cw + cw / 2, (view / 2) * ch + ch / 5), ChannelRgb(channel));
  }
  // The view shows its title: none of its channel's colour, from a frame drawn after now.
  bool ShowsTitle(int view, int channel) {
    return wall_->Shows([&] { return !CellShows(view, channel); });
  }

  RenderMain& viewer() { return *wall_->viewer; }

  SdkSimRecorder rec_{};
  int vncUser_ = 0, p2pUser_ = 0;
  std::unique_ptr<ViewerWall> wall_;
};

// Quality changes that find nothing to put in the old stream's place: the view shows its title
// and holds no picture, a red line says so, and a close afterwards makes no SDK call, so a
// stream that has since been given the old handle number goes on.
TEST_F(ViewStreams, AFailedQualityChangeLeavesTheTitleAndNoStreamACloseCouldHit) {
  OneStreamAChannel();
  struct Row {
    const char* what;
    Family family;
    std::vector<const char*> refusals;  // armed before the change
  };
  const std::vector<const char*> connects(3, "RealStreamConnect");
  const Row rows[] = {
      {"VideoNetClient, every connect refused", Family::VideoNetClient, connects},
      {"P2P, every connect refused", Family::P2P, connects},
      {"VideoNetClient, the new stream's callback refused", Family::VideoNetClient,
       {"StreamMediaCB"}},
      {"P2P, the new stream's callback refused", Family::P2P, {"StreamMediaCB"}},
  };
  int channel = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Shown old = Show(row.family, channel, 0);
    const std::string p = Prefix(row.family);
    for (const char* f : row.refusals) SdkSim_FailNext((p + f).c_str(), -5);
    SdkSim_ClearLog();
    platform_test::ConsoleCaptureBegin();
    ChangeQuality(0, true);
    const auto console = platform_test::ConsoleCaptureEnd();
    EXPECT_TRUE(SaidInRed(console, "the view has no video"));
    EXPECT_EQ(StillConnected(), std::set<int64_t>{}) << "every stream of the change is gone";
    const int slot = viewer().m_video_map.Find(0);
    ASSERT_GE(slot, 0);
    EXPECT_FALSE(viewer().channelSlots[slot].hasVideo.load()) << "no frozen picture";
    EXPECT_TRUE(viewer().channelSlots[slot].pixels.empty());
    EXPECT_TRUE(ShowsTitle(0, channel));

    // The SDK gives the old handle to the next stream, which another view shows.
    ASSERT_EQ(SdkSim_ReuseStreamHandle(old.stream), 0);
    const Shown reuser = Show(row.family, channel + 8, 1);
    ASSERT_EQ(reuser.stream, old.stream);
    SdkSim_ClearLog();
    EXPECT_EQ(kvVideoClose(0), 0);
    ConMenu_Exit(nullptr, 0);
    EXPECT_EQ(SdkCalls(), std::vector<std::string>{}) << "a close reached the SDK";
    const int64_t stored = viewer().stats.picturesStored.load();
    EXPECT_TRUE(WaitUntil([&] { return viewer().stats.picturesStored.load() > stored + 10; }));
    EXPECT_TRUE(CellShows(1, channel + 8)) << "the stream with the reused handle goes on";
    ASSERT_EQ(kvVideoClose(1), 0);
    ++channel;
  }
}

// The view keeps the old stream's picture until the new stream's first, on every path of a
// change, and the slot it leaves holds no picture afterwards.
TEST_F(ViewStreams, AQualityChangeNeverBlanksTheViewAndFreesThePictureItLeaves) {
  struct Row {
    const char* what;
    Family family;
    bool oneStream;        // the recorder refuses the early connect
    int refusedConnects;   // connects of the new quality refused besides
    std::pair<int, int> size;  // of the pictures shown afterwards
  };
  const Row rows[] = {
      {"VideoNetClient, the new stream beside the old", Family::VideoNetClient, false, 0,
       {1280, 720}},
      {"P2P, the new stream beside the old", Family::P2P, false, 0, {1280, 720}},
      {"VideoNetClient, the old stream stopped first", Family::VideoNetClient, true, 0,
       {1280, 720}},
      {"P2P, the old stream stopped first", Family::P2P, true, 0, {1280, 720}},
      {"VideoNetClient, the old quality connected again", Family::VideoNetClient, true, 1,
       {640, 360}},
  };
  // Which stream's picture the view holds is told by its size: both would be reduced to the
  // same cell.
  viewer().picturesAtDecodedSize = true;
  int channel = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.oneStream) OneStreamAChannel();
    const Shown old = Show(row.family, channel, 0);
    for (int i = 0; i < row.refusedConnects; ++i) {
      SdkSim_FailNext((Prefix(row.family) + "RealStreamConnect").c_str(), SDK_SIM_ERR_STREAM_LIMIT);
    }
    // Every frame from the change until the new stream's pictures show draws the channel.
    std::atomic<bool> sampling{true};
    std::atomic<int> samples{0}, dark{0};
    std::thread sampler([&] {
      while (sampling.load()) {
        if (wall_->probe->Fresh()) {
          ++samples;
          if (!CellShows(0, channel)) ++dark;
        }
      }
    });
    ChangeQuality(0, true);
    const int slot = viewer().m_video_map.Find(0);
    ASSERT_NE(slot, old.slot);
    ChannelSlot& shown = viewer().channelSlots[slot];
    EXPECT_TRUE(WaitUntil([&] {
      std::lock_guard<std::mutex> lock(shown.frameMutex);
      return std::make_pair(shown.frameMat.cols, shown.frameMat.rows) == row.size;
    }));
    const int64_t frames = viewer().stats.framesDrawn.load();
    EXPECT_TRUE(WaitUntil([&] { return viewer().stats.framesDrawn.load() > frames + 10; }));
    sampling = false;
    sampler.join();
    EXPECT_GT(samples.load(), 3);
    EXPECT_EQ(dark.load(), 0) << "frames without the channel's picture, of " << samples.load();
    EXPECT_TRUE(CellShows(0, channel));
    ChannelSlot& left = viewer().channelSlots[old.slot];
    EXPECT_FALSE(left.hasVideo.load());
    EXPECT_TRUE(left.pixels.empty()) << "the slot no view shows kept its picture";
    ASSERT_EQ(kvVideoClose(0), 0);
    ++channel;
  }
}

// What the SDK refuses changes nothing: the view keeps its stream, slot and picture, and a close
// still stops that stream; so does a paused stream whose slot the refused registration had in
// view, with every other slot shown.
TEST_F(ViewStreams, ARegistrationTheSdkRefusesChangesNothing) {
  struct Row {
    const char* what;
    Family family;
    int view;
    bool shown;   // the view shows a stream already
    bool paused;  // ... stopped (command 2) over the refusal, with every slot handed out
  };
  const Row rows[] = {
      {"VideoNetClient over a shown view", Family::VideoNetClient, 0, true, false},
      {"P2P over a shown view", Family::P2P, 1, true, false},
      {"VideoNetClient on a view without a stream", Family::VideoNetClient, 2, false, false},
      {"VideoNetClient over its own paused stream, every slot handed out",
       Family::VideoNetClient, 3, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Shown before{row.family, Login(row.family), -1, -1};
    if (row.shown) before = Show(row.family, row.view + 3, row.view);
    if (row.paused) {
      // Views of their own above the wall's, none stopped.
      int filled = 0;
      for (int view = 4; g_stream_registry.NextSlot() < StreamRegistry::kSlotCount; ++view) {
        const int64_t s = ConnectThroughLibrary(row.family, before.huser, view % 16, false);
        ASSERT_EQ(RegisterThroughLibrary(row.family, s, before.huser, view), 0);
        ++filled;
      }
      ASSERT_GT(filled, 1000);
      ASSERT_EQ(ControlThroughLibrary(row.family, before.stream, 2), 0);
    }
    const int next = g_stream_registry.NextSlot();
    const int64_t other = ConnectThroughLibrary(row.family, before.huser, 9, false);
    const std::string p = Prefix(row.family);
    SdkSim_FailNext((p + "StreamMediaCB").c_str(), -5);
    EXPECT_EQ(RegisterThroughLibrary(row.family, other, before.huser, row.view), -5);
    if (row.paused) {
      ASSERT_EQ(ControlThroughLibrary(row.family, before.stream, 1), 0);
    }
    EXPECT_EQ(viewer().m_video_map.Find(row.view), before.slot);
    EXPECT_EQ(g_stream_registry.NextSlot(), next) << "no slot was taken";
    EXPECT_EQ(g_stream_registry.FindSlot({row.family == Family::P2P ? StreamFamily::P2P
                                                                     : StreamFamily::VideoNetClient,
                                          other, before.huser}),
              -1);
    if (!row.shown) {
      EXPECT_EQ(kvVideoClose(row.view), -1);
      continue;
    }
    const int64_t stored = viewer().stats.picturesStored.load();
    EXPECT_TRUE(WaitUntil([&] { return viewer().stats.picturesStored.load() > stored + 5; }));
    EXPECT_TRUE(wall_->Shows([&] { return CellShows(row.view, row.view + 3); }))
        << "the view's stream goes on";
    SdkSim_ClearLog();
    EXPECT_EQ(kvVideoClose(row.view), 0);
    const std::string h = std::to_string(before.stream);
    EXPECT_EQ(SdkCalls(), (std::vector<std::string>{p + "StreamMediaControl " + h + " 2",
                                                    p + "RealStreamDisconnect " + h}));
  }
}

// A close that comes while a quality change is at the SDK wins, wherever the change is: the
// view shows its title, and no stream of the change is left running.
TEST_F(ViewStreams, ACloseDuringAQualityChangeEndsEveryStreamOfIt) {
  struct Row {
    const char* what;
    bool oneStream;
    // The change's calls held in turn, each from when the one before is held; the close comes
    // during the last.
    std::vector<const char*> held;
  };
  const Row rows[] = {
      {"during the new stream's connect", false, {"VideoNetClient_RealStreamConnect"}},
      {"during its registration", false, {"VideoNetClient_StreamMediaCB"}},
      {"during the old stream's disconnect", false, {"VideoNetClient_RealStreamDisconnect"}},
      {"during the old stream's disconnect, stopped first", true,
       {"VideoNetClient_RealStreamDisconnect"}},
      {"during the new stream's start, after the old stopped first", true,
       {"VideoNetClient_StreamMediaCB", "VideoNetClient_StreamMediaControl"}},
  };
  // Which stream's picture the view holds is told by its size: both would be reduced to the
  // same cell.
  viewer().picturesAtDecodedSize = true;
  int channel = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.oneStream) OneStreamAChannel();
    Show(Family::VideoNetClient, channel, 0);
    SdkSim_ClearLog();
    SdkSim_HoldNext(row.held[0]);
    std::thread change([&] { ChangeQuality(0, true); });
    for (size_t i = 0; i < row.held.size(); ++i) {
      ASSERT_EQ(SdkSim_WaitHeld(row.held[i], 10000), 1) << row.held[i];
      if (i + 1 == row.held.size()) break;
      SdkSim_HoldNext(row.held[i + 1]);
      SdkSim_ReleaseHeld(row.held[i]);
    }
    EXPECT_EQ(kvVideoClose(0), 0);
    SdkSim_ReleaseHeld(row.held.back());
    change.join();
    EXPECT_EQ(StillConnected(), std::set<int64_t>{}) << "a stream of the change runs on";
    const int slot = viewer().m_video_map.Find(0);
    ASSERT_GE(slot, 0);
    EXPECT_TRUE(ShowsTitle(0, channel));
    Sleep(300);
    EXPECT_FALSE(viewer().channelSlots[slot].hasVideo.load()) << "pictures came after the close";
    SdkSim_ClearLog();
    EXPECT_EQ(kvVideoClose(0), 0);
    EXPECT_EQ(SdkCalls(), std::vector<std::string>{});
    ++channel;
  }
}

// Playback streams and live streams never share a slot: live registrations pass over a slot the
// host plays back into, and a playback the host puts on a live slot ends that live stream.
TEST_F(ViewStreams, PlaybackAndLiveStreamsNeverShareASlot) {
  const int vnc = Login(Family::VideoNetClient);
  // Two slots ahead of the live registrations.
  const int ahead = g_stream_registry.NextSlot() + 1;
  const int64_t history = ConnectThroughLibrary(Family::VideoNetClient, vnc, 5, false);
  ASSERT_EQ(kvVideoNetClient_HistoryStreamCB(history, vnc, ahead), 0);
  ASSERT_EQ(ControlThroughLibrary(Family::VideoNetClient, history, 1), 0);
  viewer().m_video_map.Set(3, ahead);  // the host shows the playback in view 3
  const Shown first = Show(Family::VideoNetClient, 1, 0);
  const Shown second = Show(Family::VideoNetClient, 2, 1);
  EXPECT_EQ(first.slot, ahead - 1);
  EXPECT_EQ(second.slot, ahead + 1) << "the playback slot was passed over";
  EXPECT_TRUE(wall_->Shows([&] { return CellShows(3, 5) && CellShows(1, 2); }));
  SdkSim_ClearLog();
  ASSERT_EQ(kvVideoClose(1), 0);
  EXPECT_EQ(SdkCalls()[0], "VideoNetClient_StreamMediaControl " + std::to_string(second.stream) +
                               " 2");
  EXPECT_TRUE(wall_->Shows([&] { return CellShows(3, 5); })) << "the playback goes on";

  // A playback into the slot view 0 shows live: the live stream ends, the view shows the
  // playback alone, and its close stops the playback.
  const int64_t over = ConnectThroughLibrary(Family::VideoNetClient, vnc, 7, false);
  SdkSim_ClearLog();
  ASSERT_EQ(kvVideoNetClient_HistoryStreamCB(over, vnc, first.slot), 0);
  const std::string h = std::to_string(first.stream);
  EXPECT_EQ(SdkCalls(), (std::vector<std::string>{
                            "VideoNetClient_HistoryStreamCB " + std::to_string(over),
                            "VideoNetClient_StreamMediaControl " + h + " 2",
                            "VideoNetClient_RealStreamDisconnect " + h}));
  ASSERT_EQ(ControlThroughLibrary(Family::VideoNetClient, over, 1), 0);
  EXPECT_TRUE(wall_->Shows([&] { return CellShows(0, 7); }));
  for (int frame = 0; frame < 20; ++frame) {
    EXPECT_TRUE(wall_->Shows([&] { return true; }));
    EXPECT_FALSE(CellShows(0, 1)) << "the live stream's picture came back";
  }
  SdkSim_ClearLog();
  ASSERT_EQ(kvVideoClose(0), 0);
  const std::string o = std::to_string(over);
  EXPECT_EQ(SdkCalls(), (std::vector<std::string>{"VideoNetClient_StreamMediaControl " + o + " 2",
                                                  "VideoNetClient_RealStreamDisconnect " + o}));
  EXPECT_TRUE(ShowsTitle(0, 7));
  Sleep(300);
  EXPECT_FALSE(viewer().channelSlots[first.slot].hasVideo.load());
  EXPECT_FALSE(CellShows(0, 1)) << "the live stream came back into the closed view";
}

// With every slot shown a quality change has nowhere to go: the view keeps its stream, and a
// close still closes it. Once slots are reused, a registration that takes a released slot while
// a change is at the SDK never takes the slot of the stream the change stops.
TEST_F(ViewStreams, ChangesWithEverySlotInUseLeaveEveryViewCloseable) {
  const int vnc = Login(Family::VideoNetClient);
  const Shown zero = Show(Family::VideoNetClient, 0, 0);
  std::vector<int64_t> others;  // views 1 to 1989, one slot each, not started
  for (int view = 1; g_stream_registry.NextSlot() < StreamRegistry::kSlotCount; ++view) {
    const int64_t s = ConnectThroughLibrary(Family::VideoNetClient, vnc, view % 16, false);
    ASSERT_EQ(RegisterThroughLibrary(Family::VideoNetClient, s, vnc, view), 0);
    others.push_back(s);
  }
  ASSERT_GT(others.size(), 1000u) << "every slot is shown";

  platform_test::ConsoleCaptureBegin();
  ChangeQuality(0, true);
  const auto console = platform_test::ConsoleCaptureEnd();
  EXPECT_TRUE(SaidInRed(console, "was not registered"));
  EXPECT_EQ(viewer().m_video_map.Find(0), zero.slot);
  const int64_t stored = viewer().stats.picturesStored.load();
  EXPECT_TRUE(WaitUntil([&] { return viewer().stats.picturesStored.load() > stored + 5; }));
  SdkSim_ClearLog();
  ASSERT_EQ(kvVideoClose(0), 0);
  const std::string h = std::to_string(zero.stream);
  EXPECT_EQ(SdkCalls(), (std::vector<std::string>{"VideoNetClient_StreamMediaControl " + h + " 2",
                                                  "VideoNetClient_RealStreamDisconnect " + h}));
  EXPECT_TRUE(ShowsTitle(0, 0));

  // View 0 again, on its own closed slot; the stream of view 1989 stopped and left by its view,
  // so a change on view 0 finds exactly that slot.
  const Shown again = Show(Family::VideoNetClient, 0, 0);
  EXPECT_EQ(again.slot, zero.slot);
  ASSERT_EQ(ControlThroughLibrary(Family::VideoNetClient, others.back(), 2), 0);
  viewer().m_video_map.Set(1989, -1);  // as a drag onto a view without a stream leaves it
  // Held once the view shows the new stream and its old slot is free, before the old stream is
  // disconnected.
  SdkSim_HoldNext("VideoNetClient_RealStreamDisconnect");
  std::thread change([&] { ChangeQuality(0, true); });
  ASSERT_EQ(SdkSim_WaitHeld("VideoNetClient_RealStreamDisconnect", 10000), 1);
  // Meanwhile view 1 is registered again, with a stream of channel 3: it takes the slot left.
  const int64_t three = ConnectThroughLibrary(Family::VideoNetClient, vnc, 3, false);
  EXPECT_EQ(RegisterThroughLibrary(Family::VideoNetClient, three, vnc, 1), 0);
  EXPECT_EQ(viewer().m_video_map.Find(1), again.slot);
  SdkSim_ReleaseHeld("VideoNetClient_RealStreamDisconnect");
  change.join();
  ASSERT_EQ(ControlThroughLibrary(Family::VideoNetClient, three, 1), 0);
  EXPECT_TRUE(wall_->Shows([&] { return CellShows(0, 0) && CellShows(1, 3); }));
  SdkSim_ClearLog();
  ASSERT_EQ(kvVideoClose(1), 0);
  const std::string t = std::to_string(three);
  EXPECT_EQ(SdkCalls(), (std::vector<std::string>{"VideoNetClient_StreamMediaControl " + t + " 2",
                                                  "VideoNetClient_RealStreamDisconnect " + t}));
  SdkSim_ClearLog();
  ASSERT_EQ(kvVideoClose(0), 0);
  EXPECT_EQ(SdkCalls().size(), 2u) << "view 0's new stream was stopped and disconnected";
  EXPECT_TRUE(ShowsTitle(0, 0));
  EXPECT_TRUE(ShowsTitle(1, 3));
}

// Days of reconnects leave nothing behind: closes and reconnects, quality changes, and streams
// the host stops and disconnects itself keep the registry's maps and the set of streams to stop
// at unload at the size of what is open.
TEST_F(ViewStreams, ReconnectsLeaveNoBookkeepingBehind) {
  const int vnc = Login(Family::VideoNetClient);
  Show(Family::VideoNetClient, 0, 0);
  const size_t entries = g_stream_registry.EntryCount();
  const size_t callbacks = g_callback_streams.Size();
  const int64_t handedOut = g_stream_registry.GetStats().handedOut;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    ChangeQuality(0, round % 2 == 0);
    ASSERT_EQ(kvVideoClose(0), 0);
    Show(Family::VideoNetClient, round % 16, 0, false);
    // A stream the host ends at the SDK itself after the library's stop.
    const int64_t own = ConnectThroughLibrary(Family::VideoNetClient, vnc, 5, false);
    ASSERT_EQ(RegisterThroughLibrary(Family::VideoNetClient, own, vnc, 1), 0);
    ASSERT_EQ(ControlThroughLibrary(Family::VideoNetClient, own, 1), 0);
    ASSERT_EQ(ControlThroughLibrary(Family::VideoNetClient, own, 2), 0);
    VideoNetClient_RealStreamDisconnect(own);
  }
  // Three registrations a round: the quality change's, the reconnect's and view 1's.
  EXPECT_EQ(g_stream_registry.GetStats().handedOut - handedOut, 60);
  // View 1's last stream is still registered: one stream's entries more at most.
  EXPECT_LE(g_stream_registry.EntryCount(), entries + 3);
  EXPECT_LE(g_callback_streams.Size(), callbacks);
}

// A replaced viewer's views are gone: the slots of streams the host stopped go back to the
// pool, so a host that replaces its viewer and registers its views again never runs out.
TEST_F(ViewStreams, AReplacedViewerLeavesNoSlotBehind) {
  wall_.reset();  // viewers without a screen, replaced again and again
  const int vnc = Login(Family::VideoNetClient);
  constexpr int kViews = 64;
  std::vector<int64_t> streams;
  int refused = 0;
  for (int round = 0; round < 36 && refused == 0; ++round) {
    kvVideoGLCreate();
    for (const int64_t s : streams) {
      ASSERT_EQ(ControlThroughLibrary(Family::VideoNetClient, s, 2), 0);
      VideoNetClient_RealStreamDisconnect(s);
    }
    streams.clear();
    for (int view = 0; view < kViews; ++view) {
      const int64_t s = ConnectThroughLibrary(Family::VideoNetClient, vnc, view % 16, false);
      const int result = RegisterThroughLibrary(Family::VideoNetClient, s, vnc, view);
      if (result != 0) {
        ++refused;
        continue;
      }
      streams.push_back(s);
    }
  }
  EXPECT_EQ(refused, 0) << "registrations refused after "
                        << g_stream_registry.GetStats().handedOut << " slots handed out";
  EXPECT_GT(g_stream_registry.GetStats().reused, 0) << "the run never reached reuse";
  wall_ = std::make_unique<ViewerWall>(kWidth, kHeight);  // for TearDown
}

// A quality change's stream is the library's: when its view leaves it without a close (the host
// registers the view again, plays back over its slot, or replaces the viewer), the library stops
// and disconnects it. What the host connected is left to the host.
TEST_F(ViewStreams, AStreamTheLibraryConnectedEndsWhenItsViewLeavesIt) {
  enum class Leave { kRegisteredAgain, kPlayback, kViewerReplaced };
  struct Row {
    const char* what;
    Family family;
    Leave leave;
  };
  const Row rows[] = {
      {"VideoNetClient, the view registered again", Family::VideoNetClient,
       Leave::kRegisteredAgain},
      {"P2P, the view registered again", Family::P2P, Leave::kRegisteredAgain},
      {"VideoNetClient, a playback over its slot", Family::VideoNetClient, Leave::kPlayback},
      {"P2P, a playback over its slot", Family::P2P, Leave::kPlayback},
      {"VideoNetClient, the viewer replaced", Family::VideoNetClient, Leave::kViewerReplaced},
      {"P2P, the viewer replaced", Family::P2P, Leave::kViewerReplaced},
  };
  int channel = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SdkSim_ClearLog();
    Show(row.family, channel, 0);
    ChangeQuality(0, true);
    const int slot = viewer().m_video_map.Find(0);
    const int64_t library = viewer().channelSlots[slot].hStream.load();
    ASSERT_EQ(StillConnected(), std::set<int64_t>{library});
    std::set<int64_t> host;
    switch (row.leave) {
      case Leave::kRegisteredAgain:
        host.insert(Show(row.family, channel + 8, 0).stream);
        break;
      case Leave::kPlayback: {
        const int huser = Login(row.family);
        const int64_t history = ConnectThroughLibrary(row.family, huser, channel + 8, false);
        ASSERT_EQ(row.family == Family::P2P
                      ? kvZWP2PVNClient_HistoryStreamCB(history, huser, slot)
                      : kvVideoNetClient_HistoryStreamCB(history, huser, slot),
                  0);
        ASSERT_EQ(ControlThroughLibrary(row.family, history, 1), 0);
        host.insert(history);
        break;
      }
      case Leave::kViewerReplaced:
        wall_.reset();
        wall_ = std::make_unique<ViewerWall>(kWidth, kHeight);
        ASSERT_TRUE(wall_->StartAndWait());
        break;
    }
    EXPECT_EQ(StillConnected(), host) << "the library's stream runs on, or the host's was ended";
    if (!host.empty()) {
      EXPECT_TRUE(wall_->Shows([&] { return CellShows(0, channel + 8); }));
      ASSERT_EQ(kvVideoClose(0), 0);
    }
    EXPECT_EQ(StillConnected(), std::set<int64_t>{});
    ++channel;
  }
}

// A viewer replaced while a quality change is at the SDK voids the change: its new stream is
// ended, and the host's stream it was to replace is left to the host.
TEST_F(ViewStreams, AChangeWhoseViewerIsReplacedMeanwhileIsVoid) {
  struct Row {
    const char* what;
    Family family;
    const char* held;  // the change's call the viewer is replaced during
  };
  const Row rows[] = {
      {"VideoNetClient, during the new stream's registration", Family::VideoNetClient,
       "StreamMediaCB"},
      {"P2P, during the new stream's registration", Family::P2P, "StreamMediaCB"},
      {"VideoNetClient, during the new stream's start", Family::VideoNetClient,
       "StreamMediaControl"},
  };
  int channel = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SdkSim_ClearLog();
    const Shown old = Show(row.family, channel, 0);
    const std::string held = Prefix(row.family) + row.held;
    SdkSim_HoldNext(held.c_str());
    std::thread change([&] { ChangeQuality(0, true); });
    ASSERT_EQ(SdkSim_WaitHeld(held.c_str(), 10000), 1);
    std::set<int64_t> fresh = StillConnected();
    fresh.erase(old.stream);
    ASSERT_EQ(fresh.size(), 1u);
    // The wall's viewer goes; kvVideoGLCreate waits for the change to let go of it.
    const RenderMain* replaced = &viewer();
    std::thread replace([&] { wall_.reset(); });
    EXPECT_TRUE(WaitUntil([&] { return g_render_main.Get().get() != replaced; }));
    SdkSim_ReleaseHeld(held.c_str());
    change.join();
    replace.join();
    EXPECT_EQ(StillConnected(), std::set<int64_t>{old.stream});
    const StreamFamily family =
        row.family == Family::P2P ? StreamFamily::P2P : StreamFamily::VideoNetClient;
    EXPECT_EQ(g_stream_registry.FindSlot({family, *fresh.begin(), old.huser}), -1)
        << "the change's stream feeds a slot";
    // The host ends its own.
    ASSERT_EQ(ControlThroughLibrary(row.family, old.stream, 2), 0);
    if (row.family == Family::P2P) {
      ZWP2PVNClient_RealStreamDisconnect(old.stream);
    } else {
      VideoNetClient_RealStreamDisconnect(old.stream);
    }
    wall_ = std::make_unique<ViewerWall>(kWidth, kHeight);
    ASSERT_TRUE(wall_->StartAndWait());
    ++channel;
  }
}

// A new stream whose start the SDK refuses is a failed change, said in red: the view goes back
// to the old stream where it still runs, and else shows its title, and a close afterwards makes
// no SDK call.
TEST_F(ViewStreams, ARefusedStartIsAFailedChange) {
  struct Row {
    const char* what;
    Family family;
    bool oneStream;  // the old stream is stopped before the new one connects
  };
  const Row rows[] = {
      {"VideoNetClient, beside the old stream", Family::VideoNetClient, false},
      {"P2P, beside the old stream", Family::P2P, false},
      {"VideoNetClient, the old stream stopped first", Family::VideoNetClient, true},
      {"P2P, the old stream stopped first", Family::P2P, true},
  };
  int channel = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.oneStream) {
      OneStreamAChannel();
      vncUser_ = p2pUser_ = 0;  // logins keep the recorder they found
    }
    SdkSim_ClearLog();
    const Shown old = Show(row.family, channel, 0);
    const std::string p = Prefix(row.family);
    // Armed once the new stream is at its registration, so that the start is what is refused.
    SdkSim_HoldNext((p + "StreamMediaCB").c_str());
    platform_test::ConsoleCaptureBegin();
    std::thread change([&] { ChangeQuality(0, true); });
    ASSERT_EQ(SdkSim_WaitHeld((p + "StreamMediaCB").c_str(), 10000), 1);
    SdkSim_FailNext((p + "StreamMediaControl").c_str(), -5);
    SdkSim_ReleaseHeld((p + "StreamMediaCB").c_str());
    change.join();
    const auto console = platform_test::ConsoleCaptureEnd();
    EXPECT_TRUE(SaidInRed(console, "did not start"));
    const int slot = viewer().m_video_map.Find(0);
    ASSERT_GE(slot, 0);
    if (!row.oneStream) {
      EXPECT_EQ(slot, old.slot) << "the view went back to the old stream";
      EXPECT_EQ(StillConnected(), std::set<int64_t>{old.stream});
      EXPECT_EQ(viewer().channelSlots[slot].quality.load(), StreamQuality_Low);
      const int64_t stored = viewer().stats.picturesStored.load();
      EXPECT_TRUE(WaitUntil([&] { return viewer().stats.picturesStored.load() > stored + 10; }));
      EXPECT_TRUE(wall_->Shows([&] { return CellShows(0, channel); }));
      SdkSim_ClearLog();
      ASSERT_EQ(kvVideoClose(0), 0);
      const std::string h = std::to_string(old.stream);
      EXPECT_EQ(SdkCalls(), (std::vector<std::string>{p + "StreamMediaControl " + h + " 2",
                                                      p + "RealStreamDisconnect " + h}));
    } else {
      EXPECT_TRUE(SaidInRed(console, "the view has no video"));
      EXPECT_EQ(StillConnected(), std::set<int64_t>{});
      EXPECT_TRUE(ShowsTitle(0, channel));
      EXPECT_FALSE(viewer().channelSlots[slot].hasVideo.load()) << "a frozen picture";
      SdkSim_ClearLog();
      EXPECT_EQ(kvVideoClose(0), 0);
      EXPECT_EQ(SdkCalls(), std::vector<std::string>{});
    }
    EXPECT_TRUE(ShowsTitle(0, channel));
    ++channel;
  }
}

// A host may stop a stream before it registers and starts it: the stream keeps its device
// channel and quality, and a quality change connects that channel, not another camera.
TEST_F(ViewStreams, AStreamStoppedBeforeItsRegistrationKeepsItsChannel) {
  struct Row {
    const char* what;
    Family family;
    int channel;
  };
  const Row rows[] = {
      {"VideoNetClient", Family::VideoNetClient, 5},
      {"P2P", Family::P2P, 6},
  };
  // The high stream's picture is told by its size: both would be reduced to the same cell.
  viewer().picturesAtDecodedSize = true;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const int huser = Login(row.family);
    const int64_t stream = ConnectThroughLibrary(row.family, huser, row.channel, false);
    ASSERT_EQ(ControlThroughLibrary(row.family, stream, 2), 0);
    ASSERT_EQ(RegisterThroughLibrary(row.family, stream, huser, 0), 0);
    ASSERT_EQ(ControlThroughLibrary(row.family, stream, 1), 0);
    const int slot = viewer().m_video_map.Find(0);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(viewer().channelSlots[slot].view_channel.load(), row.channel);
    EXPECT_EQ(viewer().channelSlots[slot].quality.load(), StreamQuality_Low);
    ASSERT_TRUE(wall_->Shows([&] { return CellShows(0, row.channel); }));
    SdkSim_ClearLog();
    ChangeQuality(0, true);
    const std::vector<std::string> calls = SdkCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].rfind(Prefix(row.family) + "RealStreamConnect huser=" +
                                 std::to_string(huser) + " channel=" +
                                 std::to_string(row.channel) + " ",
                             0),
              0u)
        << calls[0];
    ChannelSlot& shown = viewer().channelSlots[viewer().m_video_map.Find(0)];
    EXPECT_TRUE(WaitUntil([&] {
      std::lock_guard<std::mutex> lock(shown.frameMutex);
      return shown.frameMat.cols == 1280;
    }));
    EXPECT_TRUE(wall_->Shows([&] { return CellShows(0, row.channel); })) << "another camera";
    ASSERT_EQ(kvVideoClose(0), 0);
  }
}

// Several host threads close, change the quality of, register and drag the same few views for
// seconds; once every view is closed and the host has ended what it connected itself, the
// simulator has no stream left connected, and no view shows a picture.
TEST_F(ViewStreams, ManyHostThreadsOnFewViewsLeaveNothingConnected) {
  constexpr int kThreads = 6, kViews = 3;
  constexpr auto kRun = std::chrono::seconds(6);
  const int users[] = {Login(Family::VideoNetClient), Login(Family::P2P)};
  std::mutex hostMutex;
  std::vector<std::pair<Family, int64_t>> hostStreams;  // guarded by hostMutex
  std::atomic<int> closes{0}, changes{0}, registrations{0}, refused{0};
  const auto end = std::chrono::steady_clock::now() + kRun;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::mt19937 random(1234u + static_cast<unsigned>(t));
      while (std::chrono::steady_clock::now() < end) {
        // Paced as a host's clicks, so that the simulator's call log keeps the whole run.
        std::this_thread::sleep_for(std::chrono::milliseconds(2 + random() % 5));
        const int view = static_cast<int>(random() % kViews);
        switch (random() % 3) {
          case 0:
            kvVideoClose(view);
            ++closes;
            break;
          case 1:
            ChangeQuality(view, random() % 2 == 0);
            ++changes;
            break;
          default: {
            const Family family = random() % 2 == 0 ? Family::VideoNetClient : Family::P2P;
            const int huser = users[family == Family::P2P ? 1 : 0];
            const int64_t s = ConnectThroughLibrary(family, huser, (view + 4 * t) % 16, false);
            if (s == -1) break;
            {
              std::lock_guard<std::mutex> lock(hostMutex);
              hostStreams.emplace_back(family, s);
            }
            if (RegisterThroughLibrary(family, s, huser, view) != 0 ||
                ControlThroughLibrary(family, s, 1) != 0) {
              ++refused;
            }
            ++registrations;
            break;
          }
        }
      }
    });
  }
  // One more host thread drags the views onto each other meanwhile, as a user would.
  std::atomic<int> swaps{0};
  threads.emplace_back([&] {
    std::mt19937 random(99u);
    const int cw = (kWidth - 2) / 2, ch = (kHeight - 2) / 2;
    while (std::chrono::steady_clock::now() < end) {
      const int from = static_cast<int>(random() % kViews);
      const int to = (from + 1 + static_cast<int>(random() % (kViews - 1))) % kViews;
      const int fx = (from % 2) * cw + cw / 2, fy = (from / 2) * ch + ch / 5;
      const int tx = (to % 2) * cw + cw / 2, ty = (to / 2) * ch + ch / 5;
      kvVideoGLEvent(KeyEvent_MouseMove, fx, fy, 0);
      kvVideoGLEvent(KeyEvent_LButtonDown, fx, fy, 0);
      kvVideoGLEvent(KeyEvent_MouseMove, tx, ty, 0);
      kvVideoGLEvent(KeyEvent_LButtonUp, tx, ty, 0);
      ++swaps;
      std::this_thread::sleep_for(std::chrono::milliseconds(1 + random() % 3));
    }
  });
  for (std::thread& t : threads) t.join();
  for (int view = 0; view < kViews; ++view) kvVideoClose(view);
  for (const auto& [family, s] : hostStreams) {
    ControlThroughLibrary(family, s, 2);
    if (family == Family::P2P) {
      ZWP2PVNClient_RealStreamDisconnect(s);
    } else {
      VideoNetClient_RealStreamDisconnect(s);
    }
  }
  int connects = 0;
  {
    std::istringstream lines(SdkLog());
    for (std::string line; std::getline(lines, line);) {
      connects += line.find("RealStreamConnect") != std::string::npos &&
                  line.find(" -> 0") != std::string::npos;
    }
  }
  const std::set<int64_t> left = StillConnected();
  std::printf(
      "stress: %d threads on %d views for %lld s: %d closes, %d quality changes, %d "
      "registrations (%d refused), %d drags; %zu streams of the host's and %zu of the "
      "library's connected, %zu left connected\n",
      kThreads, kViews, static_cast<long long>(kRun.count()), closes.load(), changes.load(),
      registrations.load(), refused.load(), swaps.load(), hostStreams.size(),
      static_cast<size_t>(connects) - hostStreams.size(), left.size());
  EXPECT_GT(changes.load(), 50);
  EXPECT_GT(swaps.load(), 50);
  // Fewer connects than the host made: the log lost its start.
  ASSERT_GT(static_cast<size_t>(connects), hostStreams.size()) << "no change connected a stream";
  EXPECT_EQ(left, std::set<int64_t>{});
  Sleep(300);
  int checked = 0;
  for (int view = 0; view < kViews; ++view) {
    const int slot = viewer().m_video_map.Find(view);
    if (slot < 0) continue;
    ++checked;
    EXPECT_FALSE(viewer().channelSlots[slot].hasVideo.load()) << "view " << view;
  }
  EXPECT_EQ(checked, kViews);
  // From a frame drawn after the closes, no cell shows any channel's colour.
  EXPECT_TRUE(wall_->Shows([&] {
    for (int view = 0; view < kViews; ++view) {
      for (int channel = 0; channel < 16; ++channel) {
        if (CellShows(view, channel)) return false;
      }
    }
    return true;
  }));
}

// A host thread drags views 0 and 1 onto each other while low and high alternate on view 0:
// whichever of a swap and a change's commit comes first, the other finds the views as it left
// them, so no view is left on a released slot and no stream runs that no view shows.
TEST_F(ViewStreams, DragsRacingQualityChangesLeaveEachViewItsOneStream) {
  constexpr int kChanges = 300;
  ScratchDir dir;  // for the commands' log file
  SdkSim_ClearLog();
  Show(Family::VideoNetClient, 3, 0);
  Show(Family::VideoNetClient, 7, 1);
  std::atomic<bool> done{false};
  std::atomic<int> swaps{0};
  std::thread host([&] {
    const int cw = (kWidth - 2) / 2, y = (kHeight - 2) / 10;
    while (!done.load()) {
      kvVideoGLEvent(KeyEvent_MouseMove, cw / 2, y, 0);
      kvVideoGLEvent(KeyEvent_LButtonDown, cw / 2, y, 0);
      kvVideoGLEvent(KeyEvent_MouseMove, cw + cw / 2, y, 0);
      kvVideoGLEvent(KeyEvent_LButtonUp, cw + cw / 2, y, 0);
      swaps.fetch_add(1);
    }
  });
  for (int change = 0; change < kChanges; ++change) {
    const int before = swaps.load();
    ChangeQuality(0, change % 2 == 0);
    // Each change has a swap of its own at least, if not during it then right after.
    ASSERT_TRUE(WaitUntil([&] { return swaps.load() > before; })) << "change " << change;
  }
  done = true;
  host.join();

  const std::set<int64_t> connected = StillConnected();
  std::set<int64_t> shown;
  for (int view = 0; view < 2; ++view) {
    const int slot = viewer().m_video_map.Find(view);
    ASSERT_GE(slot, 0) << "view " << view;
    EXPECT_EQ(connected.count(viewer().channelSlots[slot].hStream.load()), 1u) << "view " << view;
    shown.insert(viewer().channelSlots[slot].hStream.load());
  }
  EXPECT_EQ(shown.size(), 2u) << "each view its own stream";
  EXPECT_EQ(connected.size(), 2u) << "streams connected and not disconnected";
  EXPECT_TRUE(wall_->Shows([&] {
    return (CellShows(0, 3) && CellShows(1, 7)) || (CellShows(0, 7) && CellShows(1, 3));
  })) << "both views show video";
}

}  // namespace
