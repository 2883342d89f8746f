// The wall steered as a host steers it: pointer input forwarded through kvVideoGLEvent, the grid
// and the mode set through their exports, and the frames read back. Drags that end outside the
// window, the wheel outside the zoom, and what the single view leaves behind.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "control_topbar.h"
#include "wall_fixture.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
const int kChannels[4] = {3, 7, 1, 12};
constexpr int kSingleChannel = 9;  // played into slot 0, which only the single view shows

struct Point {
  int x, y;
};

// Where the channel's flat colour lies in a view's cell: the top part, clear of the title in the
// middle and the moving bar in the bottom quarter. The grid window is the window less two pixels
// each way.
Point InCell(int view, int columns = 2, int rows = 2) {
  const int cw = (kWidth - 2) / columns, ch = (kHeight - 2) / rows;
  return {(view % columns) * cw + cw / 2, (view / columns) * ch + ch / 5};
}
// 2 x 2 cells of 319 x 239.
constexpr int kCellWidth = (kWidth - 2) / 2, kCellHeight = (kHeight - 2) / 2;

void Send(KeyEvent event, Point p, int value = 0) { kvVideoGLEvent(event, p.x, p.y, value); }

bool Shows(ViewerWall& wall, Point p, int channel) {
  return Near(wall.At(p.x, p.y), ChannelRgb(channel));
}

// The first four views show their channels in a grid of columns x rows.
bool GridShowsItsViews(ViewerWall& wall, int columns = 2, int rows = 2) {
  for (int view = 0; view < 4; ++view) {
    if (!Shows(wall, InCell(view, columns, rows), kChannels[view])) return false;
  }
  return true;
}

bool GreenAt(ViewerWall& wall, int x, int y) {
  for (int dx = -1; dx <= 1; ++dx) {
    const Rgb c = wall.At(x + dx, y);
    if (std::get<0>(c) < 60 && std::get<1>(c) > 200 && std::get<2>(c) < 60) return true;
  }
  return false;
}

// A 2 x 2 wall of four live views in a 640 x 480 window.
class HostDrag : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(wall_.StartAndWait());
    for (int view = 0; view < 4; ++view) recorder_.Show(kChannels[view], view);
    ASSERT_TRUE(wall_.Shows([&] { return GridShowsItsViews(wall_); }));
  }

  // Presses view 0 and drags it by (dx, dy) in four moves.
  static void DragViewZeroBy(int dx, int dy) {
    const Point from = InCell(0);
    Send(KeyEvent_MouseMove, from);
    Send(KeyEvent_LButtonDown, from);
    for (int i = 1; i <= 4; ++i) {
      Send(KeyEvent_MouseMove, {from.x + dx * i / 4, from.y + dy * i / 4});
    }
  }
  std::vector<int> Slots() {
    std::vector<int> out;
    for (int view = 0; view < 4; ++view) out.push_back(wall_.viewer->m_video_map.Find(view));
    return out;
  }
  // No drag under way, and the grid drawn whole: every view in its cell, no preview over view 1
  // (the point in view 1 lies inside where view 0 dragged by 200 pixels would be drawn) and no
  // drop outline at view 1's right edge.
  bool DragEnded() {
    {
      const auto lock = wall_.viewer->LockUi();
      if (wall_.viewer->dragSourceView != -1 || wall_.viewer->dropTargetView != -1) return false;
    }
    return GridShowsItsViews(wall_) && !GreenAt(wall_, 2 * kCellWidth - 2, 120);
  }

  Recorder recorder_;
  ViewerWall wall_{kWidth, kHeight};
};

// The window's procedure forwards a release wherever the pointer is, and a host may forward one
// above the window: the drag ends there, and a point outside the cells is no drop target.
TEST_F(HostDrag, ADragReleasedOutsideTheWindowEndsThereWithoutASwap) {
  const struct {
    const char* what;
    std::vector<Point> moves;  // after view 0 has been dragged over view 1
    Point release;
  } rows[] = {
      {"moved above the window and released there", {{478, -20}}, {478, -20}},
      {"released above the window straight from over view 1", {}, {478, -20}},
      {"moved above view 0's column and released there", {{478, -20}, {100, -40}}, {100, -40}},
      {"moved left of the window and released there", {{-20, 47}}, {-20, 47}},
  };
  const std::vector<int> before = Slots();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    DragViewZeroBy(200, 0);
    ASSERT_TRUE(wall_.Shows([&] {
      return Shows(wall_, {kCellWidth + 100, 47}, kChannels[0]) &&
             GreenAt(wall_, 2 * kCellWidth - 2, 120);
    })) << "view 0's preview and the drop outline over view 1";
    for (const Point& p : row.moves) Send(KeyEvent_MouseMove, p);
    if (!row.moves.empty()) {
      EXPECT_TRUE(wall_.Shows([&] { return !GreenAt(wall_, 2 * kCellWidth - 2, 120); }))
          << "a pointer outside the cells has no drop target";
    }
    Send(KeyEvent_LButtonUp, row.release);
    EXPECT_TRUE(wall_.Shows([&] { return DragEnded(); }));
    EXPECT_EQ(Slots(), before);
  }
}

// Outside the zoom the wheel has nothing to scale: the preview of the next drag moves with the
// pointer, however many notches came before.
TEST_F(HostDrag, TheWheelOverTheGridLeavesTheDragPreviewWithThePointer) {
  const struct {
    const char* what;
    KeyEvent wheel;
    int value, notches;
  } rows[] = {
      {"without the wheel", KeyEvent_MouseWheel, 120, 0},
      {"after five notches forward", KeyEvent_MouseWheel, 120, 5},
      {"after five of the toolkit's own forward steps", KeyEvent_WheelForward, 120, 5},
      {"after five notches back", KeyEvent_MouseWheel, -120, 5},
  };
  const std::vector<int> before = Slots();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    for (int i = 0; i < row.notches; ++i) Send(row.wheel, InCell(0), row.value);
    DragViewZeroBy(200, 0);
    // Moved by 200 pixels, view 0's picture spans x 200 to 519: over the left of view 1's cell,
    // and off the left of its own (the held view is drawn only moved).
    EXPECT_TRUE(wall_.Shows([&] {
      return Shows(wall_, {kCellWidth + 160, 47}, kChannels[0]) &&
             !Shows(wall_, {150, 47}, kChannels[0]);
    }));
    {
      const auto lock = wall_.viewer->LockUi();
      EXPECT_EQ(wall_.viewer->dragMouse.GetPosMove().x, 200.0);
      EXPECT_EQ(wall_.viewer->dragMouse.GetPosMove().y, 0.0);
    }
    Send(KeyEvent_MouseMove, InCell(0));
    Send(KeyEvent_LButtonUp, InCell(0));  // back on itself: no swap
    EXPECT_TRUE(wall_.Shows([&] { return DragEnded(); }));
    EXPECT_EQ(Slots(), before);
  }
}

// The single view shows slot 0 over its whole window whatever grid is set, takes no zoom, and
// leaving it shows the grid the host set last, unzoomed.
TEST(SingleView, FillsItsWindowAndLeavesTheHostsLastGridUnzoomed) {
  const Point inWindow[] = {{20, 20}, {kWidth - 22, 20}, {20, 340}, {kWidth - 22, 340}, {320, 150}};
  const Point centre{kWidth / 2, kHeight / 2};
  const struct {
    const char* what;
    std::function<void()> beforeStart, intoSingleView;
    int columns, rows;
  } rows[] = {
      {"a grid set in the single view", [] {},
       [] {
         kvVideoMode(1);
         kvVideoGLSetMonitor(4, 4);
         kvVideoGLSetMonitor(3, 3);
       },
       3, 3},
      {"a grid set in the single view before the wall was up",
       [] {
         kvVideoMode(1);
         kvVideoGLSetMonitor(3, 3);
       },
       [] {}, 3, 3},
      {"a grid set before the single view", [] {},
       [] {
         kvVideoGLSetMonitor(3, 3);
         kvVideoMode(1);
       },
       3, 3},
      {"a double click in the single view", [] {},
       [&] {
         kvVideoMode(1);
         Send(KeyEvent_MouseMove, centre);
         Send(KeyEvent_LButtonDown, centre);
         Send(KeyEvent_LButtonUp, centre);
         Send(KeyEvent_LButtonDblClk, centre);
         Send(KeyEvent_LButtonUp, centre);
       },
       2, 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Recorder recorder;
    ViewerWall wall(kWidth, kHeight);
    row.beforeStart();
    ASSERT_TRUE(wall.StartAndWait());
    for (int view = 0; view < 4; ++view) recorder.Show(kChannels[view], view);
    recorder.PlayInto(kSingleChannel, 0);
    row.intoSingleView();
    EXPECT_TRUE(wall.Shows([&] {
      for (const Point& p : inWindow) {
        if (!Shows(wall, p, kSingleChannel)) return false;
      }
      return true;
    })) << "the single view fills the window";

    kvVideoMode(0);
    EXPECT_TRUE(wall.Shows([&] { return GridShowsItsViews(wall, row.columns, row.rows); }))
        << "the grid of " << row.columns << " x " << row.rows;
    const auto lock = wall.viewer->LockUi();
    EXPECT_EQ(wall.viewer->uiCenter->columns, row.columns);
    EXPECT_EQ(wall.viewer->uiCenter->rows, row.rows);
    EXPECT_FALSE(wall.viewer->zoomed);
  }
}

// The single view takes no zoom and no drag, and switching to it ends a drag under way: the
// wheel and the left button there leave the grid's zoom, pan and views as they were.
TEST(SingleView, TheWheelAndDragsThereLeaveTheGridAsItWasLeft) {
  const Point centre{kWidth / 2, kHeight / 2};
  const auto wheel = [=](KeyEvent event, int notches) {
    for (int i = 0; i < notches; ++i) Send(event, centre, 120);
  };
  const auto press = [] {
    Send(KeyEvent_MouseMove, InCell(0));
    Send(KeyEvent_LButtonDown, InCell(0));
  };
  // From view 0's cell to view `onto`'s in four moves, released there.
  const auto moveAndRelease = [](int onto) {
    const Point from = InCell(0), to = InCell(onto);
    for (int i = 1; i <= 4; ++i) {
      Send(KeyEvent_MouseMove,
           {from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4});
    }
    Send(KeyEvent_LButtonUp, to);
  };
  const auto nothing = [] {};
  const struct {
    const char* what;
    bool zoomed;  // view 0 zoomed before the single view
    std::function<void()> inGrid, inSingleView, backInGrid;
  } rows[] = {
      {"five wheel notches over a zoomed grid", true, nothing,
       [&] { wheel(KeyEvent_MouseWheel, 5); }, nothing},
      {"five forward steps and a drag over a zoomed grid", true, nothing,
       [&] {
         wheel(KeyEvent_WheelForward, 5);
         press();
         moveAndRelease(1);
       },
       nothing},
      {"a drag of view 0 released in the single view where view 1's cell lies", false, press,
       [&] { moveAndRelease(1); }, nothing},
      {"a drag of view 0 released in the single view where view 3's cell lies", false, press,
       [&] { moveAndRelease(3); }, nothing},
      {"a drag of view 0 carried through the single view and released on view 1", false, press,
       nothing, [&] { moveAndRelease(1); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Recorder recorder;
    ViewerWall wall(kWidth, kHeight);
    ASSERT_TRUE(wall.StartAndWait());
    for (int view = 0; view < 4; ++view) recorder.Show(kChannels[view], view);
    recorder.PlayInto(kSingleChannel, 0);
    ASSERT_TRUE(wall.Shows([&] { return GridShowsItsViews(wall); }));
    std::vector<int> before;
    for (int view = 0; view < 4; ++view) before.push_back(wall.viewer->m_video_map.Find(view));
    if (row.zoomed) {
      const Point p = InCell(0);
      Send(KeyEvent_MouseMove, p);
      Send(KeyEvent_LButtonDown, p);
      Send(KeyEvent_LButtonUp, p);
      Send(KeyEvent_LButtonDblClk, p);
      Send(KeyEvent_LButtonUp, p);
      ASSERT_TRUE(wall.Shows([&] {
        return Shows(wall, {kWidth - 20, 20}, kChannels[0]);
      })) << "view 0 zoomed to the window";
    }

    row.inGrid();
    kvVideoMode(1);
    ASSERT_TRUE(wall.Shows([&] { return Shows(wall, centre, kSingleChannel); }));
    row.inSingleView();
    EXPECT_TRUE(wall.Shows([&] { return Shows(wall, {20, 20}, kSingleChannel); }));
    kvVideoMode(0);
    row.backInGrid();

    for (int view = 0; view < 4; ++view) {
      EXPECT_EQ(wall.viewer->m_video_map.Find(view), before[static_cast<size_t>(view)])
          << "view " << view;
    }
    if (row.zoomed) {
      // At zoom 1.0 the picture's bottom quarter, with its moving white bar, lies in the bottom
      // quarter of the window; a zoom taken in the single view would push it out.
      EXPECT_TRUE(wall.Shows([&] {
        bool bar = false;
        for (int x = 0; x < kWidth; x += 2) {
          const Rgb c = wall.At(x, kHeight - 30);
          bar |= std::get<0>(c) > 200 && std::get<1>(c) > 200 && std::get<2>(c) > 200;
        }
        return bar && Shows(wall, {20, 20}, kChannels[0]) &&
               Shows(wall, {kWidth - 20, kHeight / 2}, kChannels[0]);
      })) << "view 0 zoomed at 1.0, unpanned";
    } else {
      EXPECT_TRUE(wall.Shows([&] { return GridShowsItsViews(wall); }));
    }
    const auto lock = wall.viewer->LockUi();
    EXPECT_EQ(wall.viewer->zoomed, row.zoomed);
    EXPECT_EQ(wall.viewer->dragSourceView, -1);
    EXPECT_EQ(wall.viewer->zoomMouse.GetZoomLevel(), 1.0);
    EXPECT_EQ(wall.viewer->zoomMouse.GetPosMove().x, 0.0);
    EXPECT_EQ(wall.viewer->zoomMouse.GetPosMove().y, 0.0);
  }
}

}  // namespace
