// The wall under a real mouse: the library's video window inside a host window, the viewer
// started on it through the exports, clicks, drags, double clicks, the wheel and the right
// button through XTest, and the frames read back.
#include <future>

#include "channel_slot.h"
#include "ui_center.h"
#include "viewer_fixture.h"
#include "wall_fixture.h"

namespace real_input {
namespace {

constexpr int kWidth = 640, kHeight = 480;
// 2 x 2 cells of 319 x 239 in the 638 x 478 grid window.
constexpr int kCellWidth = 319, kCellHeight = 239;
const int kChannels[4] = {3, 7, 1, 12};

struct Point {
  int x, y;
};

// Where the channel's flat colour lies in a view's cell (window pixels).
Point InCell(int view) {
  return {(view % 2) * kCellWidth + kCellWidth / 2, (view / 2) * kCellHeight + kCellHeight / 5};
}

class WallInput : public HostedVideoWindow {
 protected:
  void SetUp() override {
    HostedVideoWindow::SetUp();
    if (HasFatalFailure()) return;
    recorder_ = std::make_unique<Recorder>();
    kvVideoGLCreate();
    viewer_ = g_render_main.Get();
    kvVideoGLStart(video_);
    ASSERT_NE(kvWindowSetPosition(video_, 0, 0, kWidth, kHeight), 0);
    ASSERT_TRUE(WaitUntil([&] { return viewer_->initialised.load(); }));
    {
      const auto lock = viewer_->LockUi();
      probe_ = std::make_unique<ProbeWidget>(viewer_->GetDC());
    }
    for (int view = 0; view < 4; ++view) recorder_->Show(kChannels[view], view);
    ASSERT_TRUE(Shows([&] {
      for (int view = 0; view < 4; ++view) {
        if (!ShowsChannel(InCell(view), kChannels[view])) return false;
      }
      return true;
    })) << "the four views show their channels";
  }
  void TearDown() override {
    PressButton(1, false);
    if (viewer_ && probe_) {
      const auto lock = viewer_->LockUi();
      probe_->Detach();
      probe_.reset();
    }
    viewer_.reset();
    HostedVideoWindow::TearDown();
    recorder_.reset();
  }

  bool Shows(const std::function<bool()>& pred) {
    return WaitUntil([&] { return probe_->Fresh() && pred(); }, std::chrono::seconds(20));
  }
  bool ShowsChannel(Point p, int channel) {
    return Near(probe_->At(p.x, p.y), ChannelRgb(channel));
  }
  bool RedAt(int x, int y) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (IsRed(probe_->At(x + dx, y))) return true;
    }
    return false;
  }

  // Real pointer input at window pixels of the video window.
  static void MoveTo(Point p) { MovePointer(kHostX + p.x, kHostY + p.y); }
  static void Click(Point p) {
    MoveTo(p);
    ClickButton(1);
  }
  static void Drag(Point from, Point to) {
    MoveTo(from);
    PressButton(1, true);
    for (int step = 1; step <= 8; ++step) {
      MoveTo({from.x + (to.x - from.x) * step / 8, from.y + (to.y - from.y) * step / 8});
    }
    PressButton(1, false);
  }
  // Returns once the video window's thread has handled the input so far.
  void Settle() {
    SendMessageW(video_, WM_NULL, 0, 0);
    probe_->Fresh();
    SendMessageW(video_, WM_NULL, 0, 0);
  }

  bool GreenAt(int x, int y) {
    for (int dx = -1; dx <= 1; ++dx) {
      const Rgb c = probe_->At(x + dx, y);
      if (std::get<0>(c) < 60 && std::get<1>(c) > 200 && std::get<2>(c) < 60) return true;
    }
    return false;
  }
  // The hover bar of a view's cell over its channel's picture: the bar's grey (56, 56, 56) at
  // alpha 100 on the picture, read in a part of the bar without text or button.
  static Point InBar(int view) {
    return {(view % 2) * kCellWidth + 250, (view / 2) * kCellHeight + 15};
  }
  bool BarShown(int view) {
    const Rgb video = ChannelRgb(kChannels[view]);
    auto blend = [](int v) { return (56 * 100 + v * 155) / 255; };
    const Rgb expected{blend(std::get<0>(video)), blend(std::get<1>(video)),
                       blend(std::get<2>(video))};
    const Rgb at = probe_->At(InBar(view).x, InBar(view).y);
    if (Near(at, expected, 12)) return true;
    EXPECT_TRUE(Near(at, video)) << "view " << view << ": neither the bar nor the picture";
    return false;
  }
  std::vector<int> OverlaysShown() {
    const auto lock = viewer_->LockUi();
    std::vector<int> out;
    for (int view = 0; view < 128; ++view) {
      if (viewer_->uiCenter->cellOverlays[view].Get()->visible) out.push_back(view);
    }
    return out;
  }

  std::vector<int> Slots() {
    std::vector<int> out;
    for (int view = 0; view < 6; ++view) out.push_back(viewer_->m_video_map.Find(view));
    return out;
  }

  std::unique_ptr<Recorder> recorder_;
  std::shared_ptr<RenderMain> viewer_;
  std::unique_ptr<ProbeWidget> probe_;
};

TEST_F(WallInput, AClickSelectsAViewAndADragSwapsTwoViews) {
  // View 0 is selected at start: the red outline runs 2 pixels inside its cell.
  EXPECT_TRUE(RedAt(2, 120));
  Click(InCell(3));
  EXPECT_TRUE(Shows([&] { return RedAt(kCellWidth + 2, kCellHeight + 120) && !RedAt(2, 120); }))
      << "the outline moved to view 3";

  const std::vector<int> before = Slots();
  Drag(InCell(0), InCell(3));
  EXPECT_TRUE(Shows([&] {
    return ShowsChannel(InCell(0), kChannels[3]) && ShowsChannel(InCell(3), kChannels[0]);
  })) << "views 0 and 3 exchanged their pictures";
  const std::vector<int> after = Slots();
  EXPECT_EQ(after[0], before[3]);
  EXPECT_EQ(after[3], before[0]);
  EXPECT_EQ(after[1], before[1]);
  EXPECT_EQ(after[2], before[2]);
}

TEST_F(WallInput, DropsWithoutASourceOrOutsideTheCellsChangeNothing) {
  // The grid window is 638 x 478 at x 1: the last two columns and rows of the window lie beyond
  // its cells, where a cell number computed without bounds would reach view 2, or hidden view 4.
  struct Row {
    const char* what;
    bool press;  // a real press and drag; otherwise a lone release is posted
    Point from, to;
  };
  const Row rows[] = {
      {"press below the cells, release on view 1", true, {100, kHeight - 1}, InCell(1)},
      {"press right of the cells, release on view 2", true, {kWidth - 1, 300}, InCell(2)},
      {"view 0 dropped right of the last column", true, InCell(0), {kWidth - 1, 50}},
      {"view 0 dropped below the last row", true, InCell(0), {50, kHeight - 1}},
      {"a release on view 1 that no press began", false, {}, InCell(1)},
  };
  const std::vector<int> before = Slots();
  for (const Row& row : rows) {
    Sleep(600);  // two presses on one spot within the double-click time would zoom
    if (row.press) {
      Drag(row.from, row.to);
    } else {
      PostMessageW(video_, WM_LBUTTONUP, 0, MAKELPARAM(row.to.x, row.to.y));
    }
    Settle();
    EXPECT_EQ(Slots(), before) << row.what;
    EXPECT_TRUE(Shows([&] {
      return ShowsChannel(InCell(0), kChannels[0]) && ShowsChannel(InCell(1), kChannels[1]) &&
             ShowsChannel(InCell(2), kChannels[2]);
    })) << row.what;
  }
}

TEST_F(WallInput, ADoubleClickZoomsAndTheWheelZoomsWithinThePanLimits) {
  const Point corner{kWidth - 20, 20};  // view 1's cell in the grid
  MoveTo(InCell(2));
  ClickButton(1);
  ClickButton(1);
  EXPECT_TRUE(Shows([&] { return ShowsChannel(corner, kChannels[2]); }))
      << "view 2, double-clicked, fills the window";

  for (int notch = 0; notch < 5; ++notch) ClickButton(4);  // wheel forward
  Settle();
  double zoom;
  {
    const auto lock = viewer_->LockUi();
    zoom = viewer_->zoomMouse.GetZoomLevel();
  }
  EXPECT_NEAR(zoom, 2.2, 1e-9) << "each notch adds 0.24";

  // A long drag to the right pans no further than keeps the picture over the window's edge.
  Drag({100, 240}, {600, 240});
  Settle();
  DPoint pan;
  {
    const auto lock = viewer_->LockUi();
    pan = viewer_->zoomMouse.GetPosMove();
  }
  EXPECT_NEAR(pan.x, 320 - 320 / zoom, 1e-6);
  EXPECT_NEAR(pan.y, 0, 1e-6);
  EXPECT_TRUE(Shows([&] {
    return ShowsChannel({2, 240}, kChannels[2]);
  })) << "no uncovered strip at the left edge";

  MoveTo({200, 200});
  ClickButton(1);
  ClickButton(1);
  EXPECT_TRUE(Shows([&] {
    return ShowsChannel(InCell(1), kChannels[1]) && ShowsChannel(InCell(2), kChannels[2]);
  })) << "a second double click returns to the grid";
  {
    const auto lock = viewer_->LockUi();
    EXPECT_EQ(viewer_->zoomMouse.GetZoomLevel(), 1.0) << "and the zoom starts over";
  }
}

// The hover bar follows the pointer over the cells, goes when the pointer leaves the window and
// stays away during a drag, while the drop target's green outline and the dragged view's picture
// follow the pointer.
TEST_F(WallInput, HoverBarDropOutlineAndDragPreviewFollowThePointer) {
  for (int view : {1, 2, 0}) {
    MoveTo(InCell(view));
    EXPECT_TRUE(Shows([&] {
      for (int other = 0; other < 4; ++other) {
        if (BarShown(other) != (other == view)) return false;
      }
      return true;
    })) << "the bar shows on view "
        << view << " alone";
    EXPECT_EQ(OverlaysShown(), std::vector<int>{view});
  }
  MoveTo({kWidth + 30, 200});  // into the host window beside the video window
  EXPECT_TRUE(Shows([&] { return !BarShown(0); })) << "the bar goes with the pointer";
  EXPECT_EQ(OverlaysShown(), std::vector<int>{});

  // View 0 dragged right by 200 pixels, over view 1, then down by a row, over view 3.
  const std::vector<int> before = Slots();
  const Point from = InCell(0);
  MoveTo(from);
  PressButton(1, true);
  const struct {
    int target;
    Point pointer;
  } steps[] = {{1, {from.x + 200, from.y}}, {3, {from.x + 200, from.y + kCellHeight}}};
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << "over view " << step.target);
    for (int i = 1; i <= 4; ++i)
      MoveTo({from.x + (step.pointer.x - from.x) * i / 4, step.pointer.y});
    Settle();
    const int dx = step.pointer.x - from.x, dy = step.pointer.y - from.y;
    const int other = step.target == 1 ? 3 : 1;
    EXPECT_TRUE(Shows([&] {
      // The preview: view 0's picture moved by the pointer's travel, over the target's cell.
      return ShowsChannel({kCellWidth + 100, dy + 120}, kChannels[0]) &&
             ShowsChannel({kCellWidth + 250, 120 + kCellHeight - dy}, kChannels[other]) &&
             // The target's right edge lies beyond the preview: its outline shows there.
             GreenAt(2 * kCellWidth - 2, (step.target / 2) * kCellHeight + 120) &&
             !GreenAt(2 * kCellWidth - 2, (other / 2) * kCellHeight + 120);
    }));
    EXPECT_FALSE(ShowsChannel({60, 120}, kChannels[0])) << "the held view is drawn only moved";
    {
      const auto lock = viewer_->LockUi();
      EXPECT_EQ(viewer_->dragSourceView, 0);
      EXPECT_EQ(viewer_->dropTargetView, step.target);
      EXPECT_EQ(viewer_->dragMouse.GetPosMove().x, dx);
      EXPECT_EQ(viewer_->dragMouse.GetPosMove().y, dy);
    }
    EXPECT_EQ(OverlaysShown(), std::vector<int>{}) << "no hover bar during a drag";
    EXPECT_FALSE(BarShown(step.target == 1 ? 2 : 1)) << "a bar beside the preview";
  }
  // Dropped back on itself: nothing swaps, and the grid is whole again.
  for (int i = 3; i >= 0; --i) MoveTo({from.x + 200 * i / 4, from.y + kCellHeight * i / 4});
  PressButton(1, false);
  Settle();
  EXPECT_EQ(Slots(), before);
  EXPECT_TRUE(Shows([&] {
    return ShowsChannel(InCell(0), kChannels[0]) && ShowsChannel(InCell(1), kChannels[1]) &&
           ShowsChannel(InCell(3), kChannels[3]) && !GreenAt(2 * kCellWidth - 2, 120) &&
           !GreenAt(2 * kCellWidth - 2, kCellHeight + 120);
  }));
}

TEST_F(WallInput, TheSingleViewModeOpensNoPopup) {
  const struct {
    const char* what;
    int mode;
    bool menu;
  } rows[] = {{"single view", 1, false}, {"grid", 0, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    kvVideoMode(row.mode);
    MoveTo(InCell(0));
    Settle();
    ClickButton(3);
    Settle();
    EXPECT_EQ(platform_test::WaitForMenuOpen(row.menu ? 10000 : 500), row.menu);
    platform_test::CancelMenu();
    ASSERT_TRUE(platform_test::WaitForMenuClosed(10000));
  }
}

// The input hook keeps the zoom at 1.0 or more; a zoom below that which the draw hook finds is
// reset there, and its pan with it, so the picture fills the window again.
TEST_F(WallInput, AZoomBelowOneFoundByTheDrawHookIsResetWithItsPan) {
  MoveTo(InCell(2));
  ClickButton(1);
  ClickButton(1);
  const Point corners[] = {{20, 200}, {kWidth - 20, 200}, {kWidth / 2, 20}};
  auto fills = [&] {
    for (const Point& p : corners) {
      if (!ShowsChannel(p, kChannels[2])) return false;
    }
    return true;
  };
  ASSERT_TRUE(Shows(fills)) << "view 2 zoomed to the window";
  {
    const auto lock = viewer_->LockUi();
    viewer_->zoomMouse.SetZoomLevel(0.5);
    viewer_->zoomMouse.SetPosMove(DPoint(40, 30));
  }
  ASSERT_TRUE(probe_->Fresh());
  {
    const auto lock = viewer_->LockUi();
    EXPECT_EQ(viewer_->zoomMouse.GetZoomLevel(), 1.0);
    EXPECT_EQ(viewer_->zoomMouse.GetPosMove().x, 0.0);
    EXPECT_EQ(viewer_->zoomMouse.GetPosMove().y, 0.0);
  }
  EXPECT_TRUE(Shows(fills)) << "the picture fills the window, unshifted";
}

// A right click in the middle of a drag opens the menu, whose grab takes the left button's
// release: the menu ends the drag without a swap, and once it has closed no view is held, so
// the next click and the next drag mean what they show.
TEST_F(WallInput, APopupOpenedDuringADragEndsItWithoutASwap) {
  const struct {
    const char* what;
    bool releaseInMenu;  // let go while the menu is open, else after it has closed
  } rows[] = {
      {"the left button let go while the menu is open", true},
      {"the left button let go over view 2 after the menu has closed", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Sleep(600);  // no double click with the row before
    const std::vector<int> before = Slots();
    const Point from = InCell(0);
    MoveTo(from);
    PressButton(1, true);
    for (int i = 1; i <= 4; ++i) MoveTo({from.x + 50 * i, from.y});
    ASSERT_TRUE(Shows([&] {
      return ShowsChannel({kCellWidth + 100, 47}, kChannels[0]);
    })) << "view 0's preview over view 1";
    ClickButton(3);
    ASSERT_TRUE(platform_test::WaitForMenuOpen(10000));
    if (row.releaseInMenu) {
      MoveTo(InCell(2));  // away from the menu's items
      PressButton(1, false);
    }
    TapKey("Escape");
    ASSERT_TRUE(platform_test::WaitForMenuClosed(10000));
    if (!row.releaseInMenu) {
      MoveTo(InCell(2));
      PressButton(1, false);
    }
    MoveTo(InCell(3));
    Settle();
    EXPECT_EQ(Slots(), before);
    EXPECT_TRUE(Shows([&] {
      for (int view = 0; view < 4; ++view) {
        if (!ShowsChannel(InCell(view), kChannels[view])) return false;
      }
      return !GreenAt(2 * kCellWidth - 2, 120) && !GreenAt(2 * kCellWidth - 2, kCellHeight + 120);
    })) << "every view in its cell, no preview and no drop outline";

    Sleep(600);
    Click(InCell(2));
    Settle();
    EXPECT_EQ(Slots(), before) << "a click on view 2 swaps nothing";
    EXPECT_TRUE(Shows([&] { return RedAt(2, kCellHeight + 120) && !RedAt(2, 120); }))
        << "and selects view 2";
    Sleep(600);
    Drag(InCell(2), InCell(3));
    Settle();
    std::vector<int> swapped = before;
    std::swap(swapped[2], swapped[3]);
    EXPECT_EQ(Slots(), swapped) << "a drag of view 2 onto view 3 swaps those two";
    EXPECT_TRUE(Shows([&] {
      return ShowsChannel(InCell(0), kChannels[0]) && ShowsChannel(InCell(2), kChannels[3]) &&
             ShowsChannel(InCell(3), kChannels[2]);
    }));
    Sleep(600);
    Drag(InCell(3), InCell(2));  // back, for the next row
    Settle();
    ASSERT_EQ(Slots(), before);
  }
}

TEST_F(WallInput, ThePopupActsOnTheViewItWasOpenedOnWhileFramesGoOn) {
  // A right click outside every cell opens no menu.
  MoveTo({kWidth - 1, 20});
  ClickButton(3);
  EXPECT_FALSE(platform_test::WaitForMenuOpen(500));

  MoveTo(InCell(3));
  ClickButton(3);
  ASSERT_TRUE(platform_test::WaitForMenuOpen(10000));
  const auto items = platform_test::OpenMenuItems();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_TRUE(items[0].checked) << "the low stream's item is checked";
  EXPECT_FALSE(items[1].checked);
  EXPECT_TRUE(Shows([&] { return RedAt(kCellWidth + 2, kCellHeight + 120); }))
      << "the right click selected view 3, and frames go on while the menu is open";
  auto locked = std::async(std::launch::async, [&] { return viewer_->LockUi().owns_lock(); });
  ASSERT_EQ(locked.wait_for(std::chrono::seconds(5)), std::future_status::ready)
      << "the menu's loop runs without the UI lock";

  // Meanwhile the host selects view 1.
  const Point one = InCell(1);
  kvVideoGLEvent(KeyEvent_MouseMove, one.x, one.y, 0);
  kvVideoGLEvent(KeyEvent_LButtonDown, one.x, one.y, 0);
  kvVideoGLEvent(KeyEvent_LButtonUp, one.x, one.y, 0);
  {
    const auto lock = viewer_->LockUi();
    EXPECT_EQ(viewer_->selectedView, 2);
  }
  const int slot3 = viewer_->m_video_map.Find(3), slot1 = viewer_->m_video_map.Find(1);
  HostNotifications();
  ASSERT_TRUE(platform_test::ChooseMenuItem(ID_MENU_EXIT));
  ASSERT_TRUE(platform_test::WaitForMenuClosed(10000));
  EXPECT_TRUE(WaitUntil([&] { return !viewer_->channelSlots[slot3].hasVideo.load(); }))
      << "view 3, the menu's view, was closed";
  Settle();
  EXPECT_TRUE(viewer_->channelSlots[slot1].hasVideo.load()) << "view 1 still plays";
  bool closed = false;
  for (const auto& r : HostNotifications()) {
    closed |= r.message == MSG_VIEW_CLOSED && r.wParam == static_cast<WPARAM>(slot3);
  }
  EXPECT_TRUE(closed) << "the host heard of view 3's slot";
}

}  // namespace
}  // namespace real_input
