// The big title in a 1920 x 1080 window: placed over the grid window in the zoomed view and over
// the single-view window in the single-view mode where there is no video, hidden in the grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "control_topbar.h"
#include "wall_fixture.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

struct Placed {
  glm::ivec2 position, size;
  bool visible;
};

TEST(BigTitle, TakesItsPlaceInTheZoomedAndSingleViewsAndHidesInTheGrid) {
  ViewerWall wall(kWidth, kHeight);
  ASSERT_TRUE(wall.StartAndWait());
  RenderMain& viewer = *wall.viewer;
  auto state = [&] {
    const auto lock = viewer.LockUi();
    const Widget* title = viewer.uiCenter->titleLabel.Get();
    return Placed{title->position, title->size, title->visible};
  };
  auto zoomed = [&] {
    const auto lock = viewer.LockUi();
    return viewer.zoomed;
  };

  const struct {
    const char* what;
    std::function<void()> enter;
    bool visible;
    glm::ivec2 position, size;
    const char* shownWindow;  // the window that shows, the other one hidden
  } rows[] = {
      {"the grid", [] {}, false, {}, {}, "grid"},
      {"the zoomed view of a view without video",
       [&] {
         kvVideoGLEvent(KeyEvent_LButtonDblClk, 400, 300, 0);
         ASSERT_TRUE(zoomed());
       },
       true,
       {479, 462},
       {959, 153},
       "none"},
      {"the grid again",
       [&] {
         kvVideoGLEvent(KeyEvent_LButtonDblClk, 400, 300, 0);
         ASSERT_FALSE(zoomed());
       },
       false,
       {},
       {},
       "grid"},
      {"the single view without video in slot 0",
       [] { kvVideoMode(1); },
       true,
       {479, 463},
       {959, 153},
       "single"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    row.enter();
    ASSERT_TRUE(wall.probe->Fresh());
    const Placed title = state();
    EXPECT_EQ(title.visible, row.visible);
    {
      const auto lock = viewer.LockUi();
      EXPECT_EQ(viewer.uiCenter->gridWindow.Get()->visible, std::string(row.shownWindow) == "grid");
      EXPECT_EQ(viewer.uiCenter->singleViewWindow.Get()->visible,
                std::string(row.shownWindow) == "single");
      EXPECT_EQ(viewer.uiCenter->gridWindow.Get()->size, glm::ivec2(1918, 1078));
      if (std::string(row.shownWindow) == "single") {
        EXPECT_EQ(viewer.uiCenter->singleViewWindow.Get()->size, glm::ivec2(1918, 1080));
        EXPECT_EQ(viewer.uiCenter->singleViewWindow.Get()->position, glm::ivec2(1, 0));
      }
    }
    if (!row.visible) continue;
    EXPECT_EQ(title.position, row.position);
    EXPECT_EQ(title.size, row.size);
    // Its text is drawn inside its place and nowhere else on the black window.
    int inside = 0, outside = 0;
    for (int y = 0; y < kHeight; y += 2) {
      for (int x = 0; x < kWidth; x += 2) {
        const Rgb c = wall.At(x, y);
        if (std::get<0>(c) + std::get<1>(c) + std::get<2>(c) < 90) continue;
        const bool in = x >= row.position.x - 2 && x <= row.position.x + row.size.x + 2 &&
                        y >= row.position.y - 2 && y <= row.position.y + row.size.y + 2;
        ++(in ? inside : outside);
      }
    }
    EXPECT_GT(inside, 500) << "the title's text";
    EXPECT_EQ(outside, 0);
  }
}

}  // namespace
