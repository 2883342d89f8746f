// Check boxes and labels on a shown screen: real clicks, and captions read back from the frame.
#include <memory>
#include <string>
#include <vector>

#include "check_box.h"
#include "label.h"
#include "widget_screen.h"

namespace {

// Builds widgets on a live screen, changes their fields under the UI lock, captures a frame and
// compares its pixels or caption extents with positions worked out from the widget's rectangle.
// The check box test carries one box's state through a series of presses and releases, while the
// label test makes a new label per case and hides the previous one. The pure red and green let a
// single pixel tell which box image was drawn.
const Rgb kRed{255, 0, 0};
const Rgb kGreen{0, 255, 0};

using CheckBoxTest = WidgetScreen;

TEST_F(CheckBoxTest, AClickInsideFlipsItOnceAndCallsBack) {
  gxFont* font = Font(FONT_NanumGothic);
  // Raw boxes, BGRA: element 0 red (unchecked), element 3 green (checked).
  std::vector<unsigned char> red(16, 0), green(16, 0);
  // Four pixels of four bytes fill the 2x2 image; in BGRA order offset 1 is green, 2 is red and 3
  // is alpha, so the last red pixel sets bytes 14 and 15.
  for (int i = 0; i < 4; ++i) {
    red[i * 4 + 2] = 255;
    red[i * 4 + 3] = 255;
    green[i * 4 + 1] = 255;
    green[i * 4 + 3] = 255;
  }
  std::vector<bool> calls;
  CheckBox* box = Make<CheckBox>(
      Screen(), "Check", [&](bool on) { calls.push_back(on); }, font, 0);
  {
    auto lock = Host().LockUi();
    box->position = glm::ivec2(10, 40);
    box->size = glm::ivec2(200, 20);
    box->rawImageSize = glm::ivec2(2, 2);
    // The vectors are neither resized nor destroyed before the last capture, so these pointers
    // stay valid.
    box->rawImages[0] = red.data();
    box->rawImages[3] = green.data();
    box->setColor(Color(255, 0, 0, 0));  // drawn opaque all the same
  }
  Capture();
  // The box covers x 10 to 29 and y 40 to 59, so (20, 50) is inside it, while x 32 is past it but
  // still within the 200-wide widget.
  EXPECT_EQ(At(20, 50), kRed);
  EXPECT_EQ(At(32, 50), std::make_tuple(0, 0, 0)) << "the box is a square of the widget's height";
  // Starting at x 35 keeps the box's own pixels out of the caption's ink.
  const Ink caption = InkIn(35, 38, 180, 25);
  EXPECT_GT(caption.count, 10);
  EXPECT_NEAR(caption.left, 40, 3) << "the caption starts 10 right of the box";
  EXPECT_EQ(std::get<1>(At(caption.left, caption.top)) + std::get<2>(At(caption.left, caption.top)),
            0)
      << "caption in red";

  struct Step {
    const char* what;
    glm::ivec2 press, release;
    Rgb whileHeld, after;
    // Every callback value since the start of the test, not just this step's.
    std::vector<bool> calls;
  };
  const glm::ivec2 in(20, 50), caption_point(100, 50), out(300, 200);
  // Order matters, as each row starts from the state the last one left: checked after the first,
  // still checked after the second, unchecked after the third.
  const Step steps[] = {
      {"click on the box", in, in, kGreen, kGreen, {true}},
      {"released outside: nothing changes", in, out, kRed, kGreen, {true}},
      {"click on the caption", caption_point, caption_point, kRed, kRed, {true, false}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    Press(s.press.x, s.press.y);
    Capture();
    EXPECT_EQ(At(20, 50), s.whileHeld) << "the box shows what a release would give";
    Release(s.release.x, s.release.y);
    Capture();
    EXPECT_EQ(At(20, 50), s.after);
    EXPECT_EQ(calls, s.calls);
    auto lock = Host().LockUi();
    EXPECT_FALSE(box->pressed);
  }
}

using LabelTest = WidgetScreen;

TEST_F(LabelTest, CaptionSitsByItsAlignmentAndShowsOnlyOnceColoured) {
  gxFont* font = Font(FONT_NanumGothic);
  std::unique_ptr<gxImage> blue = SolidImage(0, 0, 255);
  struct Case {
    const char* what;
    AlignX align;
    Color color;
    gxFont* font;
    // The label spans x 20 to 120, which gives left 20, right 120 and middle 20 + 100 / 2 = 70.
    int left, right, middle;  // expected ink; -1: not checked
    int count;                // -1: some ink
  };
  const Case cases[] = {
      {"left", AlignX_Left, Color(255, 255, 255, 255), font, 20, -1, -1, -1},
      {"centred on 70", AlignX_Center, Color(255, 255, 255, 255), font, -1, -1, 70, -1},
      {"right edge at 120", AlignX_Right, Color(255, 255, 255, 255), font, -1, 120, -1, -1},
      {"a new label's colour shows nothing", AlignX_Center, Color(), font, -1, -1, -1, 0},
      {"no font: nothing but the image", AlignX_Center, Color(255, 255, 255, 255), nullptr, -1, -1,
       -1, 0},
  };
  Label* last = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      auto lock = Host().LockUi();
      // All labels share one rectangle, so a previous one left visible would add its ink to this
      // case.
      if (last) last->visible = false;
      last = Make<Label>(Screen(), "Label", c.font, "sans", -1);
      last->position = glm::ivec2(20, 100);
      last->size = glm::ivec2(100, 30);
      last->setFontAlign(static_cast<FONTAlign>(c.align), ALIGN_MIDDLE);
      // Zero alpha marks the case that skips setColor and keeps the label's initial colour.
      if (c.color.a != 0) last->setColor(c.color);
      if (!c.font) last->image = blue.get();
    }
    Capture();
    const Ink ink = InkIn(0, 90, 200, 50, 300);  // white: the blue image stays below the threshold
    if (c.count >= 0) {
      EXPECT_EQ(ink.count, c.count);
    } else {
      EXPECT_GT(ink.count, 10);
    }
    if (c.left >= 0) {
      EXPECT_NEAR(ink.left, c.left, 2);
    }
    if (c.right >= 0) {
      EXPECT_NEAR(ink.right, c.right, 2);
    }
    if (c.middle >= 0) {
      // Dividing by 2.0 keeps the half pixel: edges 41 and 98 give 69.5.
      EXPECT_NEAR((ink.left + ink.right) / 2.0, c.middle, 2);
    }
    if (!c.font) {
      EXPECT_EQ(At(70, 115), std::make_tuple(0, 0, 255));
    }
  }

  // A pushed label's caption sits one pixel lower.
  {
    auto lock = Host().LockUi();
    last->visible = false;
    last = Make<Label>(Screen(), "Label", font, "sans", -1);
    last->position = glm::ivec2(20, 100);
    last->size = glm::ivec2(100, 30);
    last->setColor(Color(255, 255, 255, 255));
  }
  Capture();
  const Ink up = InkIn(0, 90, 200, 50, 300);
  {
    auto lock = Host().LockUi();  // the render thread reads it while drawing
    // The same label is captured twice with only this flag changed, so the two ink boxes can be
    // compared exactly.
    last->pushed = true;
  }
  Capture();
  const Ink down = InkIn(0, 90, 200, 50, 300);
  EXPECT_EQ(down.top, up.top + 1);
  EXPECT_EQ(down.left, up.left);
}

}  // namespace
