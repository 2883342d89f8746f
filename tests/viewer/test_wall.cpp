// The video wall on a real window (Xvfb, Mesa): pictures of simulated channels read back from
// the frames in their cells, the selection outline, closed views, the single view, grid and size
// changes (a zoomed view's too), and what the upload pass takes: only what the frames draw, and
// never a reused slot's last picture.
#include <gtest/gtest.h>

#include "channel_slot.h"
#include "control_topbar.h"
#include "wall_fixture.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// A point in the top part of a view's cell, where the channel's flat colour lies (the bottom
// quarter has the moving bar, the middle the title). The grid window is the window less two
// pixels each way.
struct Point {
  int x, y;
};
Point InCell(int view, int columns, int rows, int width = kWidth, int height = kHeight) {
  const int cw = (width - 2) / columns;
  const int ch = (height - 2) / rows;
  return {(view % columns) * cw + cw / 2, (view / columns) * ch + ch / 5};
}

bool RedNear(ViewerWall& wall, int x, int y) {
  for (int dx = -1; dx <= 1; ++dx)
    if (IsRed(wall.At(x + dx, y))) return true;
  return false;
}

bool CellShows(ViewerWall& wall, int view, int channel, int columns = 2, int rows = 2) {
  const Point p = InCell(view, columns, rows);
  return Near(wall.At(p.x, p.y), ChannelRgb(channel));
}

TEST(Wall, FourChannelsShowInTheirCellsWithTheSelectionOutlineAfterAStartWithoutResize) {
  Recorder recorder;
  ViewerWall wall(kWidth, kHeight);
  ASSERT_TRUE(wall.StartAndWait());  // the host never sends a size
  const int channels[4] = {3, 7, 1, 12};
  for (int view = 0; view < 4; ++view) recorder.Show(channels[view], view);

  EXPECT_TRUE(wall.Shows([&] {
    for (int view = 0; view < 4; ++view)
      if (!CellShows(wall, view, channels[view])) return false;
    return true;
  })) << "cells: "
      << testing::PrintToString(wall.At(160, 47));

  // View 0 is selected at start: its outline runs 2 pixels inside its 319 x 239 cell.
  EXPECT_TRUE(RedNear(wall, 2, 120));
  EXPECT_TRUE(RedNear(wall, 317, 120));
  EXPECT_FALSE(RedNear(wall, 321, 360));
  {
    const auto lock = wall.viewer->LockUi();
    wall.viewer->selectedView = 4;
  }
  EXPECT_TRUE(wall.Shows([&] { return RedNear(wall, 321, 360) && !RedNear(wall, 2, 120); }));
}

TEST(Wall, AClosedViewShowsItsTitleAndAStreamThatNeverDeliveredClosesToo) {
  Recorder recorder;
  ViewerWall wall(kWidth, kHeight);
  ASSERT_TRUE(wall.StartAndWait());
  recorder.Show(2, 0);
  const int64_t shown = recorder.Show(5, 1);
  const int64_t silent = recorder.Show(6, 2, /*start=*/false);
  ASSERT_TRUE(wall.Shows([&] { return CellShows(wall, 1, 5) && CellShows(wall, 0, 2); }));

  SdkSim_ClearLog();
  EXPECT_EQ(kvVideoClose(1), 0);
  EXPECT_TRUE(wall.Shows([&] { return !CellShows(wall, 1, 5) && CellShows(wall, 0, 2); }));
  {
    const auto lock = wall.viewer->LockUi();
    EXPECT_TRUE(wall.viewer->uiCenter->cellTitleLabels[1].Get()->visible);
    EXPECT_FALSE(wall.viewer->uiCenter->cellTitleLabels[0].Get()->visible);
  }
  // The stream of a view that never had a picture is stopped and disconnected all the same.
  EXPECT_EQ(kvVideoClose(2), 0);
  const std::string log = SdkLog();
  for (const int64_t stream : {shown, silent}) {
    const std::string h = std::to_string(stream);
    EXPECT_NE(log.find("VideoNetClient_StreamMediaControl " + h + " 2"), std::string::npos) << log;
    EXPECT_NE(log.find("VideoNetClient_RealStreamDisconnect " + h), std::string::npos) << log;
  }
  // A view without a stream has nothing to close.
  EXPECT_EQ(kvVideoClose(3), -1);
}

TEST(Wall, SingleViewShowsSlotZeroFullSizeAndGridModeRestoresTheGrid) {
  Recorder recorder;
  ViewerWall wall(kWidth, kHeight);
  ASSERT_TRUE(wall.StartAndWait());
  kvVideoGLSetMonitor(2, 2);
  for (int view = 0; view < 4; ++view) recorder.Show(view, view);
  recorder.PlayInto(9, 0);  // slot 0 is no view's: only the single view shows it
  ASSERT_TRUE(wall.Shows([&] { return CellShows(wall, 3, 3) && CellShows(wall, 0, 0); }));

  kvVideoMode(1);
  EXPECT_TRUE(wall.Shows([&] {
    return Near(wall.At(kWidth / 2, 60), ChannelRgb(9)) && Near(wall.At(40, 300), ChannelRgb(9)) &&
           Near(wall.At(600, 300), ChannelRgb(9));
  }));
  kvVideoMode(0);
  EXPECT_TRUE(wall.Shows([&] {
    for (int view = 0; view < 4; ++view)
      if (!CellShows(wall, view, view)) return false;
    return true;
  }));
  const auto lock = wall.viewer->LockUi();
  EXPECT_EQ(wall.viewer->uiCenter->columns, 2);
  EXPECT_EQ(wall.viewer->uiCenter->rows, 2);
}

TEST(Wall, GridChangesAndResizesShowOnTheNextFrames) {
  Recorder recorder;
  ViewerWall wall(kWidth, kHeight);
  ASSERT_TRUE(wall.StartAndWait());
  for (int view = 0; view < 9; ++view) recorder.Show(view, view);
  ASSERT_TRUE(wall.Shows([&] { return CellShows(wall, 3, 3); }));

  kvVideoGLSetMonitor(3, 3);
  EXPECT_TRUE(
      wall.Shows([&] { return CellShows(wall, 8, 8, 3, 3) && CellShows(wall, 4, 4, 3, 3); }));
  kvVideoGLSetMonitor(1, 1);
  EXPECT_TRUE(wall.Shows([&] { return Near(wall.At(600, 300), ChannelRgb(0)); }));

  // The screen draws 320 x 240 from now on: a 2 x 2 grid of 159 x 119 cells.
  kvVideoGLSetMonitor(2, 2);
  kvVideoGLResize(320, 240);
  EXPECT_TRUE(wall.Shows([&] {
    const Point p = InCell(3, 2, 2, 320, 240);
    return Near(wall.At(p.x, p.y), ChannelRgb(3));
  }));
  const auto lock = wall.viewer->LockUi();
  const Widget* cell = wall.viewer->uiCenter->cellFrames[3].Get();
  EXPECT_EQ(cell->size, glm::ivec2(159, 119));
  EXPECT_EQ(cell->position, glm::ivec2(159, 119));
}

// Pictures stored straight into a slot: each upload takes only what arrived since the last one,
// through the same texture while the size holds and through new storage when it changes.
TEST(Wall, AnUploadPassTakesOnlyPicturesThatArrivedSinceTheLast) {
  ViewerWall wall(kWidth, kHeight);
  ASSERT_TRUE(wall.StartAndWait());
  kvVideoGLSetMonitor(1, 1);
  constexpr int kSlot = 40;
  wall.viewer->m_video_map.Set(0, kSlot);
  ChannelSlot& slot = wall.viewer->channelSlots[kSlot];
  const std::atomic<uint32_t> generation{0};
  auto store = [&](int w, int h, const Rgb& colour) {
    PictureBuffer picture(PictureBytes(h, w));
    for (size_t i = 0; i < picture.size(); i += kPictureBytesPerPixel) {
      picture[i] = static_cast<uint8_t>(std::get<0>(colour));
      picture[i + 1] = static_cast<uint8_t>(std::get<1>(colour));
      picture[i + 2] = static_cast<uint8_t>(std::get<2>(colour));
      picture[i + 3] = 255;
    }
    ASSERT_TRUE(
        slot.StoreFrame(h, w, picture, SlotSource_VideoNetClient, StoreGuard(generation, 0)));
  };
  const int64_t before = wall.viewer->stats.picturesUploaded.load();

  store(64, 48, Rgb{255, 0, 0});
  EXPECT_TRUE(wall.Shows([&] { return Near(wall.At(300, 200), Rgb{255, 0, 0}, 4); }));
  const int frames = wall.probe->Captures();
  ASSERT_TRUE(WaitUntil([&] { return wall.probe->Captures() >= frames + 10; }));
  EXPECT_EQ(wall.viewer->stats.picturesUploaded.load() - before, 1);
  EXPECT_FALSE(slot.newFrame.load());

  const struct {
    const char* what;
    int w, h;
    Rgb colour;
  } rows[] = {
      {"same size", 64, 48, Rgb{0, 255, 0}},
      {"another size", 32, 96, Rgb{0, 0, 255}},
      {"same size again", 32, 96, Rgb{255, 255, 0}},
  };
  int64_t uploads = 1;
  for (const auto& row : rows) {
    store(row.w, row.h, row.colour);
    ++uploads;
    EXPECT_TRUE(wall.Shows([&] { return Near(wall.At(300, 200), row.colour, 4); })) << row.what;
    EXPECT_EQ(wall.viewer->stats.picturesUploaded.load() - before, uploads) << row.what;
  }
}

// With a pace of 200 ms, a picture stored every 20 ms for a second goes up at most six times.
TEST(Wall, UploadPassesFollowTheUpdateDelay) {
  ViewerWall wall(kWidth, kHeight);
  ASSERT_TRUE(wall.StartAndWait());
  constexpr int kSlot = 41;
  wall.viewer->m_video_map.Set(0, kSlot);
  ChannelSlot& slot = wall.viewer->channelSlots[kSlot];
  const std::atomic<uint32_t> generation{0};
  kvVideoUpdateDelay(200);
  const int64_t before = wall.viewer->stats.picturesUploaded.load();
  // Stored every 20 ms for a second at least, and more than 30 times however slow a sanitizer
  // build's sleeps run: the uploads are counted against the time it really took.
  int stored = 0;
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::seconds(1);
  while (std::chrono::steady_clock::now() < end || stored <= 30) {
    PictureBuffer picture(PictureBytes(32, 32), static_cast<uint8_t>(stored));
    slot.StoreFrame(32, 32, picture, SlotSource_VideoNetClient, StoreGuard(generation, 0));
    ++stored;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const int64_t uploads = wall.viewer->stats.picturesUploaded.load() - before;
  const int64_t passes = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count() /
                         200;
  EXPECT_GE(uploads, passes - 2);
  EXPECT_LE(uploads, passes + 1);
  kvVideoUpdateDelay(0);
}

// A click and a double click on a cell, as a host forwards them: its view is selected and zoomed.
void ZoomInto(Point cell) { DoubleClickAt(cell.x, cell.y); }

// The wall's counters of uploads and of pictures drawn, read between two frames.
struct UploadCounts {
  int64_t uploaded, drawn;
};
UploadCounts ReadUploadCounts(RenderMain& viewer) {
  const auto lock = viewer.LockUi();
  return {viewer.stats.picturesUploaded.load(), viewer.stats.picturesDrawn.load()};
}

// Sixteen live views and a playback into slot 0, and one picture on the window at a time: no
// frame uploads more pictures than it draws, however many streams the wall holds, and the one
// shown keeps coming.
TEST(Wall, OnlyThePicturesThatTheFramesDrawAreUploaded) {
  constexpr int kViews = 16, kPlayback = 9;
  Recorder recorder;
  ViewerWall wall(kWidth, kHeight);
  ASSERT_TRUE(wall.StartAndWait());
  for (int view = 0; view < kViews; ++view) recorder.Show(view, view);
  recorder.PlayInto(kPlayback, 0);
  const struct {
    const char* what;
    std::function<void()> enter;
    int channel;  // what fills the window
  } rows[] = {
      {"a 1 x 1 grid", [] { kvVideoGLSetMonitor(1, 1); }, 0},
      {"the single view", [] { kvVideoMode(1); }, kPlayback},
      {"view 5 zoomed out of a 4 x 4 grid",
       [&] {
         kvVideoMode(0);
         kvVideoGLSetMonitor(4, 4);
         ASSERT_TRUE(wall.Shows([&] { return CellShows(wall, 5, 5, 4, 4); }));
         ZoomInto(InCell(5, 4, 4));
       },
       5},
  };
  for (const auto& row : rows) {
    row.enter();
    const Point spots[] = {{20, 40}, {kWidth - 20, 40}, {kWidth / 2, 300}};
    ASSERT_TRUE(wall.Shows([&] {
      for (const Point& p : spots)
        if (!Near(wall.At(p.x, p.y), ChannelRgb(row.channel))) return false;
      return true;
    })) << row.what
        << ": the window shows channel " << row.channel;
    const UploadCounts before = ReadUploadCounts(*wall.viewer);
    const int frames = wall.probe->Captures();
    ASSERT_TRUE(WaitUntil([&] { return wall.probe->Captures() >= frames + 30; }));
    const UploadCounts after = ReadUploadCounts(*wall.viewer);
    const int64_t uploaded = after.uploaded - before.uploaded;
    const int64_t drawn = after.drawn - before.drawn;
    EXPECT_GE(drawn, 30) << row.what << ": one picture a frame";
    EXPECT_LE(uploaded, drawn) << row.what;
    EXPECT_GT(uploaded, 0) << row.what << ": the shown picture keeps coming";
  }
}

// Connects streams that never start into views that no cell has, until every slot has been
// handed out once: from then on a registration reuses a slot.
void UseUpTheUnusedSlots(Recorder& recorder) {
  constexpr int64_t kLiveSlots = kChannelSlotCount - StreamRegistry::kFirstLiveSlot;
  KvVideoStats stats{};
  kvVideoGetStats(&stats);
  for (int64_t n = stats.slotsHandedOut; n < kLiveSlots; ++n) {
    recorder.Show(static_cast<int>(n % 16), static_cast<int>(1000 + n), /*start=*/false);
  }
  kvVideoGetStats(&stats);
  ASSERT_EQ(stats.slotsHandedOut, kLiveSlots);
}

// With a pace set, view 0's slot is emptied and filled by a new stream between two frames (the
// UI lock, held across the hand-over, keeps every frame out of it): no frame after it shows the
// last stream's picture, and the new one shows without waiting for the next paced upload.
TEST(Wall, ASlotHandedToAnotherStreamBetweenTwoFramesNeverShowsItsLastPicture) {
  constexpr int kPaceMs = 5000;
  Recorder recorder;
  ViewerWall wall(kWidth, kHeight);
  ASSERT_TRUE(wall.StartAndWait());
  kvVideoGLSetMonitor(1, 1);
  const Point p = InCell(0, 1, 1);
  int last = 1;
  recorder.Show(last, 0);
  ASSERT_TRUE(wall.Shows([&] { return Near(wall.At(p.x, p.y), ChannelRgb(last)); }));
  const int slot = wall.viewer->m_video_map.Find(0);
  UseUpTheUnusedSlots(recorder);

  const struct {
    const char* what;
    bool closeFirst;
    int channel;
  } rows[] = {
      {"view 0 registered again once every slot is in use", false, 2},
      {"view 0 closed, then registered again", true, 3},
  };
  for (const auto& row : rows) {
    kvVideoUpdateDelay(kPaceMs);
    int seen = 0;
    {
      const auto lock = wall.viewer->LockUi();
      if (row.closeFirst) {
        ASSERT_EQ(kvVideoClose(0), 0) << row.what;
      }
      recorder.Show(row.channel, 0);
      ASSERT_EQ(wall.viewer->m_video_map.Find(0), slot) << row.what << ": the slot is reused";
      // The 640 x 360 pictures come at the width of the 638 x 478 cell.
      ASSERT_TRUE(WaitUntil([&] {
        return SlotShowsChannel(wall.viewer->channelSlots[slot], 638, 360, row.channel);
      })) << row.what
          << ": the new stream's first picture";
      seen = wall.probe->Captures();
    }
    const auto handedOver = std::chrono::steady_clock::now();
    int checked = 0, stale = 0;
    ASSERT_TRUE(WaitUntil([&] {
      const int captures = wall.probe->Captures();
      if (captures == seen) return false;
      seen = captures;
      ++checked;
      const Rgb at = wall.At(p.x, p.y);
      if (Near(at, ChannelRgb(last))) ++stale;
      return Near(at, ChannelRgb(row.channel));
    })) << row.what;
    const auto waitedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - handedOver)
                              .count();
    EXPECT_EQ(stale, 0) << row.what << ": frames with the last stream's picture, of " << checked;
    EXPECT_LT(waitedMs, kPaceMs / 2) << row.what << ": the new picture waited for a paced upload";
    kvVideoUpdateDelay(0);
    last = row.channel;
  }
}

// A view zoomed 2.2 times and panned right as far as its limit lets, in its window and in the
// window made half as wide and high: the picture covers both edges.
TEST(Wall, AZoomedViewPannedToItsLimitStillCoversAWindowMadeSmaller) {
  Recorder recorder;
  ViewerWall wall(kWidth, kHeight);
  ASSERT_TRUE(wall.StartAndWait());
  recorder.Show(3, 0);
  ASSERT_TRUE(wall.Shows([&] { return CellShows(wall, 0, 3); }));
  ZoomInto(InCell(0, 2, 2));
  for (int notch = 0; notch < 5; ++notch) kvVideoGLEvent(KeyEvent_MouseWheel, 320, 240, 120);
  kvVideoGLEvent(KeyEvent_LButtonDown, 100, 240, 0);
  kvVideoGLEvent(KeyEvent_MouseMove, 600, 240, 0);
  kvVideoGLEvent(KeyEvent_LButtonUp, 600, 240, 0);
  {
    const auto lock = wall.viewer->LockUi();
    ASSERT_TRUE(wall.viewer->zoomed);
    const double zoom = wall.viewer->zoomMouse.GetZoomLevel();
    ASSERT_NEAR(zoom, 2.2, 1e-9);
    ASSERT_NEAR(wall.viewer->zoomMouse.GetPosMove().x, 320 - 320 / zoom, 1e-6);
  }

  const struct {
    const char* what;
    int width, height;
  } rows[] = {{"the window it was panned in", kWidth, kHeight},
              {"the window made half as wide and high", kWidth / 2, kHeight / 2}};
  for (const auto& row : rows) {
    kvVideoGLResize(row.width, row.height);
    const Point edges[] = {{2, row.height / 2}, {row.width - 3, row.height / 2}};
    EXPECT_TRUE(wall.Shows([&] {
      for (const Point& e : edges)
        if (!Near(wall.At(e.x, e.y), ChannelRgb(3))) return false;
      return true;
    })) << row.what
        << ": left edge " << testing::PrintToString(wall.At(edges[0].x, edges[0].y))
        << ", right edge " << testing::PrintToString(wall.At(edges[1].x, edges[1].y));
  }
}

// A wall that reconnects its views for days: 16 views registered again 135 times over (2,176
// live registrations, past the 1,990 slots that are never used before), half of them P2P. A
// third of the views are closed first, a third have their old stream stopped and disconnected
// first (a dropped connection), a third only after the new one runs (a quality change). After
// every round each view shows its new stream, no registration is refused, and every slot that no
// view shows holds no picture.
TEST(Wall, ViewsRegisteredAgainPastTheLastSlotKeepShowingTheirOwnStreams) {
  constexpr int kViews = 16, kColumns = 4, kRows = 4, kRounds = 135;
  SdkSim_Reset();
  SdkSimRecorder rec = UseRecorder(0, kViews);
  rec.low_width = rec.low_height = 64;  // small pictures: the rounds are quick
  ASSERT_EQ(SdkSim_AddRecorder(&rec), 0);
  for (int ch = 0; ch < kViews; ++ch)
    ASSERT_EQ(SdkSim_Prepare(SDK_SIM_CODEC_H264, 64, 64, ch, 25), 0);
  ViewerWall wall(kWidth, kHeight);
  ASSERT_TRUE(wall.StartAndWait());
  kvVideoGLSetMonitor(kColumns, kRows);
  ASSERT_EQ(kvVideoNetClient_Start(), 0);
  ASSERT_EQ(kvZWP2PVNClient_Start(), 0);
  const int husers[2] = {LoginThroughLibrary(Family::VideoNetClient, rec),
                         LoginThroughLibrary(Family::P2P, rec)};
  ASSERT_GT(husers[0], 0);
  ASSERT_GT(husers[1], 0);
  auto familyOf = [](int view) { return view % 2 ? Family::P2P : Family::VideoNetClient; };
  auto disconnect = [](Family family, int64_t stream) {
    ControlThroughLibrary(family, stream, 2);
    if (family == Family::P2P) {
      ZWP2PVNClient_RealStreamDisconnect(stream);
    } else {
      VideoNetClient_RealStreamDisconnect(stream);
    }
  };

  int64_t streams[kViews];
  int channels[kViews];
  int registrations = 0;
  for (int round = 0; round <= kRounds; ++round) {
    for (int view = 0; view < kViews; ++view) {
      const Family family = familyOf(view);
      const int huser = husers[view % 2];
      const int channel = (view + round) % kViews;
      const bool again = round > 0;
      if (again && view % 3 == 0) {
        ASSERT_EQ(kvVideoClose(view), 0) << "round " << round;
      }
      if (again && view % 3 == 1) disconnect(family, streams[view]);
      const int64_t stream = ConnectThroughLibrary(family, huser, channel, false);
      ASSERT_NE(stream, -1);
      ASSERT_EQ(RegisterThroughLibrary(family, stream, huser, view), 0)
          << "round " << round << ", view " << view << ", registration " << registrations;
      ++registrations;
      ASSERT_EQ(ControlThroughLibrary(family, stream, 1), 0);
      if (again && view % 3 == 2) disconnect(family, streams[view]);
      streams[view] = stream;
      channels[view] = channel;
    }
    ASSERT_TRUE(wall.Shows([&] {
      for (int view = 0; view < kViews; ++view)
        if (!CellShows(wall, view, channels[view], kColumns, kRows)) return false;
      return true;
    })) << "round "
        << round << ": every view shows its own stream";

    bool shown[kChannelSlotCount] = {};
    for (int view = 0; view < kViews; ++view) shown[wall.viewer->m_video_map.Find(view)] = true;
    int empty = 0, checked = 0;
    std::string holding;
    for (int slot = 0; slot < kChannelSlotCount; ++slot) {
      if (shown[slot]) continue;
      ++checked;
      uint8_t rgb[3];
      ChannelSlot& s = wall.viewer->channelSlots[slot];
      if (!s.hasVideo.load() && !SlotPixel(s, 0, 0, rgb)) {
        ++empty;
      } else {
        holding += " " + std::to_string(slot);
      }
    }
    ASSERT_EQ(checked, kChannelSlotCount - kViews) << "round " << round;
    ASSERT_EQ(empty, checked) << "round " << round
                              << ": slots no view shows hold a picture:" << holding;
  }
  KvVideoStats stats{};
  kvVideoGetStats(&stats);
  EXPECT_EQ(registrations, kViews * (kRounds + 1));
  EXPECT_EQ(stats.slotsHandedOut, kChannelSlotCount - StreamRegistry::kFirstLiveSlot);
  EXPECT_EQ(stats.slotsReused, registrations - stats.slotsHandedOut);
  for (int view = 0; view < kViews; ++view) disconnect(familyOf(view), streams[view]);
  kvZWP2PVNClient_Stop();
  kvVideoNetClient_Stop();
}

}  // namespace
