// Windows and popups on a shown screen: fills, borders, images and placement read back from the
// frame, and clicks that a window keeps from the widgets beneath it.
#include <memory>
#include <string>
#include <vector>

#include "button.h"
#include "popup.h"
#include "widget_screen.h"
#include "window.h"

namespace {

// Puts windows and popups on a live screen, lets a frame be drawn, and compares single pixels and
// widget state with expected values; one last test calls popup layout directly, with no screen.
// The screen tests share a rhythm: change widgets under the UI lock, release it, call Capture,
// then read pixels with At. Widgets made through Make belong to the screen's device, so they stay
// in the tree until the fixture is torn down and must be hidden or reset between cases.
const Rgb kBlack{0, 0, 0};
const Rgb kRed{255, 0, 0};
const Rgb kBlue{0, 0, 255};

using WindowTest = WidgetScreen;

TEST_F(WindowTest, DrawsItsImageThenFillThenBorder) {
  std::unique_ptr<gxImage> red = SolidImage(255, 0, 0);
  gxImage failed;
  struct Case {
    const char* what;
    gxImage* image;
    Color fill, border;
    Rgb inside, edge;
  };
  const Case cases[] = {
      {"nothing set draws nothing", nullptr, Color(), Color(), kBlack, kBlack},
      {"fill", nullptr, Color(0, 0, 255, 255), Color(), kBlue, kBlue},
      {"border alone", nullptr, Color(), Color(255, 0, 0, 255), kBlack, kRed},
      {"image", red.get(), Color(), Color(), kRed, kRed},
      {"a fill covers the image", red.get(), Color(0, 0, 255, 255), Color(), kBlue, kBlue},
      {"a failed image draws nothing", &failed, Color(), Color(), kBlack, kBlack},
  };
  Window* last = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      auto lock = Host().LockUi();
      // Earlier windows stay on the screen at this same spot, so a leftover fill would spoil the
      // cases that expect black.
      if (last) last->visible = false;
      last = Make<Window>(Screen(), "", 0);
      last->position = glm::ivec2(100, 80);
      last->size = glm::ivec2(120, 60);
      last->image = c.image;
      // Zero alpha marks a colour the case leaves unset: the setter is not called, and the window
      // is tested as constructed.
      if (c.fill.a != 0) last->setBackColor(c.fill);
      if (c.border.a != 0) last->setBorder(c.border);
    }
    Capture();
    // The window's centre: 100 + 120 / 2 and 80 + 60 / 2.
    EXPECT_EQ(At(160, 110), c.inside);
    // The line loop runs along the left edge, x = 100 give or take the rasteriser's pixel.
    const bool edgeRed = At(99, 110) == c.edge || At(100, 110) == c.edge;
    EXPECT_TRUE(edgeRed);
    // Five pixels left of the window, so nothing may spill this far.
    EXPECT_EQ(At(95, 110), kBlack);
  }
}

TEST_F(WindowTest, TakesTheLeftClicksThatReachIt) {
  std::vector<std::string> clicks;
  Button* below = Make<Button>(Screen(), "", nullptr);
  Window* window = Make<Window>(Screen(), "", 0);
  Button* inside = Make<Button>(window, "", nullptr);
  {
    auto lock = Host().LockUi();
    below->position = glm::ivec2(0, 0);
    below->size = glm::ivec2(300, 200);
    below->setCallback([&] { clicks.push_back("below"); });
    window->position = glm::ivec2(100, 50);
    window->size = glm::ivec2(150, 100);
    // Relative to the window, so on screen the button spans x 110 to 160 and y 60 to 90, which
    // holds the click at (130, 75).
    inside->position = glm::ivec2(10, 10);
    inside->size = glm::ivec2(50, 30);
    inside->setCallback([&] { clicks.push_back("inside"); });
  }
  Click(50, 25);    // the button beside the window
  Click(130, 75);   // the button in the window
  Click(200, 120);  // the window alone, over the first button
  // The third click lies inside both the window (x 100 to 250, y 50 to 150) and the first button,
  // so a missing third entry shows that the window kept it.
  EXPECT_EQ(clicks, (std::vector<std::string>{"below", "inside"}));
}

TEST_F(WindowTest, PopupsPlaceThemselvesAtEveryFrame) {
  Window* anchor = Make<Window>(Screen(), "", 0);
  Popup* popup = Make<Popup>(Screen(), anchor);
  {
    auto lock = Host().LockUi();
    anchor->position = glm::ivec2(100, 200);
    anchor->size = glm::ivec2(50, 20);
    popup->size = glm::ivec2(40, 20);
    // The red child covers the popup's 40 x 20 area, so its pixels reveal where the popup was
    // placed.
    Make<FillWidget>(popup, glm::ivec2(0, 0), glm::ivec2(40, 20), Color(255, 0, 0, 255));
  }
  struct Case {
    const char* what;
    int placement;
    glm::ivec2 written, absolute;
    bool anchorVisible;
    glm::ivec2 drawnAt;  // (-1, -1): not drawn
  };
  // The relative case expects the anchor's x of 100 and a y of 170, which is 30 above the anchor's
  // top at 200.
  const Case cases[] = {
      {"absolute: a written position lasts until the next frame",
       SPopupPosition_Absolute,
       {50, 60},
       {200, 20},
       true,
       {200, 20}},
      {"beside the anchor, anchor height above it",
       SPopupPosition_Relative,
       {0, 0},
       {0, 0},
       true,
       {100, 170}},
      {"any other placement keeps the written position", 2, {300, 100}, {0, 0}, true, {300, 100}},
      {"a hidden anchor hides a relative popup",
       SPopupPosition_Relative,
       {0, 0},
       {0, 0},
       false,
       {-1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      auto lock = Host().LockUi();
      // One popup serves all the cases, and a hidden anchor clears this flag, so it is set again
      // each time.
      popup->visible = true;
      anchor->visible = c.anchorVisible;
      popup->placement = c.placement;
      popup->position = c.written;
      popup->absolutePosition = c.absolute;
    }
    Capture();
    auto lock = Host().LockUi();
    if (c.drawnAt.x < 0) {
      EXPECT_FALSE(popup->visible);
      // The centre of the spot where the relative popup appears when its anchor is visible: (100 +
      // 20, 170 + 10).
      EXPECT_EQ(At(120, 180), kBlack);
      continue;
    }
    EXPECT_EQ(popup->position, c.drawnAt);
    EXPECT_EQ(At(c.drawnAt.x + 20, c.drawnAt.y + 10), kRed);
    // When the popup has moved, the written spot must be empty: the first case checks (70, 70).
    // Where both positions agree, that pixel is the red one just tested.
    if (c.written != c.drawnAt) {
      EXPECT_EQ(At(c.written.x + 20, c.written.y + 10), kBlack);
    }
  }
}

TEST(Popup, LayoutFillsAnOnlyChildAndSizesSeveral) {
  Popup popup(nullptr, nullptr);
  popup.size = glm::ivec2(320, 350);
  Widget only(&popup);
  only.position = glm::ivec2(5, 5);
  popup.performLayout();
  EXPECT_EQ(only.position, glm::ivec2(0, 0));
  EXPECT_EQ(only.size, glm::ivec2(320, 350));

  Widget second(&popup);
  second.size = glm::ivec2(100, 20);
  // A zero in fixedSize leaves that dimension alone, so the width stays 100 while the height goes
  // from 20 to 40.
  second.fixedSize = glm::ivec2(0, 40);
  // The first layout moved this child to the origin; an offset is needed again to show that the
  // second leaves it there.
  only.position = glm::ivec2(5, 5);
  popup.performLayout();
  EXPECT_EQ(only.position, glm::ivec2(5, 5)) << "with two children each keeps its place";
  EXPECT_EQ(second.size, glm::ivec2(100, 40));
}

}  // namespace
