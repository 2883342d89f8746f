// The viewer exports: their start-up order, their refusals of bad values, and a viewer replaced
// while streams decode.
#include <gtest/gtest.h>

#include <climits>

#include "channel_slot.h"
#include "control_topbar.h"
#include "wall_fixture.h"

namespace {

struct PanelState {
  int columns, rows, mode;
  std::string title;
  bool operator==(const PanelState& o) const {
    return columns == o.columns && rows == o.rows && mode == o.mode && title == o.title;
  }
};

PanelState StateOf(RenderMain& viewer) {
  const auto lock = viewer.LockUi();
  const SLabel& big = viewer.uiCenter->titleLabel;
  return {viewer.uiCenter->columns, viewer.uiCenter->rows, viewer.controlTopBar->mode,
          SLabel(big).GetCaption()};
}

TEST(ViewerExports, SettingsMadeBeforeTheWallIsUpAreAppliedWhenItIs) {
  const struct {
    const char* what;
    int width, height;  // of kvVideoGLResize before the start; 0: none
    glm::ivec2 grid;
  } rows[] = {
      {"without any resize: fitted to the window", 0, 0, {638, 478}},
      {"resized before the start: fitted to that size", 400, 300, {398, 298}},
  };
  for (const auto& row : rows) {
    ViewerWall wall;
    // Made before the screen exists: nothing of the wall is there yet to take them.
    kvVideoGLSetMonitor(4, 3);
    kvVideoGLBGText("EARLY");
    kvVideoMode(1);
    kvVideoMode(0);
    if (row.width > 0) kvVideoGLResize(row.width, row.height);
    ASSERT_TRUE(wall.StartAndWait()) << row.what;
    EXPECT_EQ(StateOf(*wall.viewer), (PanelState{4, 3, 0, "EARLY"})) << row.what;
    const auto lock = wall.viewer->LockUi();
    for (const SLabel& label : wall.viewer->uiCenter->cellTitleLabels)
      ASSERT_EQ(SLabel(label).GetCaption(), "EARLY") << row.what;
    EXPECT_EQ(wall.viewer->uiCenter->gridWindow.Get()->size, row.grid) << row.what;
  }
}

// Any text is a title: a long one is cut at a whole character of code page 949 where the cells
// stop drawing, and bytes that decode to no character are kept for the font's substitute.
TEST(ViewerExports, AnyTitleIsShownALongOneCutAtAWholeCharacter) {
  ViewerWall wall;
  ASSERT_TRUE(wall.StartAndWait());
  const std::string hangul = "\xC7\xD1";  // one character, two bytes
  std::string oddCut(255, 'A');
  oddCut += hangul + "BB";
  std::string evenCut;
  for (int i = 0; i < 200; ++i) evenCut += hangul;
  const struct {
    const char* what;
    std::string text, caption;
  } rows[] = {
      {"10000 bytes", std::string(10000, 'A'), std::string(256, 'A')},
      {"a character across the cut", oddCut, std::string(255, 'A')},
      {"Hangul to the cut", evenCut, evenCut.substr(0, 256)},
      {"exactly 256 bytes", std::string(256, 'Z'), std::string(256, 'Z')},
      {"a lone lead byte", "AB\x81", "AB\x81"},
      {"an invalid pair", "\xFF\xFF", "\xFF\xFF"},
      {"empty", "", ""},
  };
  for (const auto& row : rows) {
    kvVideoGLBGText(row.text.c_str());
    EXPECT_EQ(StateOf(*wall.viewer).title, row.caption) << row.what;
    const auto lock = wall.viewer->LockUi();
    int same = 0;
    for (const SLabel& label : wall.viewer->uiCenter->cellTitleLabels)
      same += SLabel(label).GetCaption() == row.caption;
    EXPECT_EQ(same, RenderMain::kViewCount) << row.what;
  }
  kvVideoGLBGText(nullptr);
  EXPECT_EQ(StateOf(*wall.viewer).title, "") << "a null text changes nothing";
  // The wall goes on drawing after each of them.
  const int64_t frames = wall.viewer->stats.framesDrawn.load();
  EXPECT_TRUE(WaitUntil([&] { return wall.viewer->stats.framesDrawn.load() > frames + 2; }));
}

TEST(ViewerExports, ASecondStartAndBadWindowsMakeNoScreen) {
  ViewerWall wall;
  kvVideoGLStart(nullptr);
  EXPECT_EQ(wall.viewer->Get(), nullptr);
  HWND dead = nullptr;
  {
    PlainWindow gone(100, 100);
    dead = gone.hwnd;
  }
  kvVideoGLStart(dead);
  EXPECT_EQ(wall.viewer->Get(), nullptr);

  ASSERT_TRUE(wall.StartAndWait());
  gxGL* screen = wall.viewer->Get();
  PlainWindow other(200, 200);
  kvVideoGLStart(other.hwnd);
  kvVideoGLStart(wall.window.hwnd);
  EXPECT_EQ(wall.viewer->Get(), screen);
  EXPECT_EQ(wall.viewer->GetHWND(), wall.window.hwnd);
}

TEST(ViewerExports, OutOfRangeGridsViewsTitlesAndModesChangeNothing) {
  Recorder recorder;
  ViewerWall wall;
  ASSERT_TRUE(wall.StartAndWait());
  for (int view = 0; view < 4; ++view) recorder.Show(view, view);
  kvVideoGLBGText("TITLE");
  const PanelState before = StateOf(*wall.viewer);
  ASSERT_EQ(before, (PanelState{2, 2, 0, "TITLE"}));

  const struct {
    const char* what;
    std::function<void()> call;
  } rows[] = {
      {"grid 0 x 4", [] { kvVideoGLSetMonitor(0, 4); }},
      {"grid -1 x 2", [] { kvVideoGLSetMonitor(-1, 2); }},
      {"grid 129 x 1", [] { kvVideoGLSetMonitor(129, 1); }},
      {"grid 12 x 11", [] { kvVideoGLSetMonitor(12, 11); }},
      {"grid 100000 x 100000", [] { kvVideoGLSetMonitor(100000, 100000); }},
      {"grid 65536 x 65536 (wraps to 0 in 32 bits)", [] { kvVideoGLSetMonitor(65536, 65536); }},
      {"grid INT_MAX x 2", [] { kvVideoGLSetMonitor(INT_MAX, 2); }},
      {"null title", [] { kvVideoGLBGText(nullptr); }},
      {"mode 2", [] { kvVideoMode(2); }},
      {"mode -1", [] { kvVideoMode(-1); }},
      {"mode 0 while in the grid", [] { kvVideoMode(0); }},
      {"close view -1", [] { EXPECT_EQ(kvVideoClose(-1), -1); }},
      {"close view 129", [] { EXPECT_EQ(kvVideoClose(129), -1); }},
      {"close view 100000", [] { EXPECT_EQ(kvVideoClose(100000), -1); }},
      {"resize -5 x 10", [] { kvVideoGLResize(-5, 10); }},
  };
  for (const auto& row : rows) {
    row.call();
    EXPECT_EQ(StateOf(*wall.viewer), before) << row.what;
  }
  // A view mapped to a slot past the first 128 shows its video like any other, beside view 3.
  recorder.PlayInto(8, 130);
  wall.viewer->m_video_map.Set(2, 130);
  ASSERT_TRUE(WaitUntil([&] { return wall.viewer->channelSlots[130].hasVideo.load(); }));
  EXPECT_TRUE(wall.Shows([&] {
    const auto lock = wall.viewer->LockUi();
    return !wall.viewer->uiCenter->cellTitleLabels[2].Get()->visible;
  }));
  EXPECT_TRUE(wall.Shows([&] {
    return Near(wall.At(160, 286), ChannelRgb(8)) && Near(wall.At(478, 286), ChannelRgb(3));
  }));
}

// The old viewer goes whole while 16 streams keep decoding: its render thread is joined before
// kvVideoGLCreate returns, and the new viewer gets the pictures and draws them.
TEST(ViewerExports, AViewerReplacedWhileSixteenStreamsDecode) {
  Recorder recorder;
  PlainWindow window(640, 480);
  kvVideoGLCreate();
  for (int round = 0; round < 4; ++round) {
    std::weak_ptr<RenderMain> weak = g_render_main.Get();
    kvVideoGLStart(window.hwnd);
    if (round == 0) {
      for (int view = 0; view < 16; ++view) recorder.Show(view, view);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    kvVideoGLCreate();
    EXPECT_TRUE(weak.expired()) << "round " << round;
  }
  // The registry still sends the streams to their slots, now in the newest viewer, which
  // draws them once views show them.
  std::shared_ptr<RenderMain> viewer = g_render_main.Get();
  kvVideoGLStart(window.hwnd);
  const int firstSlot = g_stream_registry.NextSlot() - 16;
  for (int view = 0; view < 16; ++view) viewer->m_video_map.Set(view, firstSlot + view);
  EXPECT_TRUE(WaitUntil([&] {
    for (int view = 0; view < 16; ++view)
      if (!viewer->channelSlots[firstSlot + view].hasVideo.load()) return false;
    return viewer->stats.picturesDrawn.load() > 0;
  }));
  viewer.reset();
  kvVideoGLCreate();
}

}  // namespace
