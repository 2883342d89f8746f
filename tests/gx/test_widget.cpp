/*
 * Calls a widget tree's event handlers, hit test and layout pass directly, with no frame drawn,
 * and checks which widgets they reach. Most trees hold recording widgets that append a line per
 * event to one shared log, so a test compares both the order of the calls and the local
 * coordinates they carried. The log grows from step to step and is cleared before a step whose
 * lines are compared alone. Children join the parent given to their constructor, later ones on
 * top, and the tests keep each parent alive until its children are destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "gx_gl.h"
#include "recording_widget.h"

namespace {

// With position 5 and size 10, coordinate 15 is still inside and 16 is the first one out. A widget
// of size zero therefore still contains one point, its own position.
TEST(Widget, ContainsIncludesRightAndBottomEdges) {
  struct Case {
    glm::ivec2 size;
    glm::ivec2 point;
    bool inside;
  };
  const Case cases[] = {
      {{10, 10}, {15, 15}, true}, {{10, 10}, {5, 5}, true},    {{10, 10}, {16, 10}, false},
      {{10, 10}, {4, 10}, false}, {{10, 10}, {10, 16}, false}, {{0, 0}, {5, 5}, true},
      {{0, 0}, {6, 5}, false},
  };
  for (const Case& c : cases) {
    Widget w;
    w.position = {5, 5};
    w.size = c.size;
    EXPECT_EQ(w.contains(c.point), c.inside) << c.point.x << "," << c.point.y;
  }
}

// A parent at (10, 20) with two overlapping children: the later one is on top.
struct TreeFixture : ::testing::Test {
  EventLog log;
  Widget root;
  RecordingWidget* parent = nullptr;
  RecordingWidget* lower = nullptr;
  RecordingWidget* upper = nullptr;

  // In the root's frame parent covers 10 to 110 by 20 to 120, lower 10 to 60 by 20 to 70, and
  // upper 30 to 80 by 40 to 90. The point (40, 50) used below lies in all three.
  void SetUp() override {
    root.size = {200, 200};
    parent = new RecordingWidget(&root, "parent", &log, {10, 20}, {100, 100});
    lower = new RecordingWidget(parent, "lower", &log, {0, 0}, {50, 50});
    upper = new RecordingWidget(parent, "upper", &log, {20, 20}, {50, 50});
  }
  // The fixture owns the three through raw pointers; the children go first, so neither is left
  // with a pointer to a freed parent.
  void TearDown() override {
    delete upper;
    delete lower;
    delete parent;
  }
};

TEST_F(TreeFixture, PressGoesToTopmostFirstThenFallsThroughInLocalFrames) {
  // A handler gets the point in its parent's frame: parent sees 40,50 because the root is at 0,0,
  // and the children see 40 - 10 and 50 - 20, which is 30,30.
  root.mouseButtonEvent({40, 50}, 0, true, 0);
  const std::vector<std::string> expected = {"parent button 40,50 down", "upper button 30,30 down",
                                             "lower button 30,30 down"};
  EXPECT_EQ(log.lines, expected);

  log.lines.clear();
  // A handler that returns true ends the walk, so lower gets no line this time.
  upper->accept_buttons = true;
  root.mouseButtonEvent({40, 50}, 0, true, 0);
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"parent button 40,50 down", "upper button 30,30 down"}));
}

TEST_F(TreeFixture, InvisibleWidgetHidesItsDescendants) {
  parent->visible = false;
  // The point is inside parent and both children, yet the root itself is the answer: a hidden
  // widget is skipped along with its subtree.
  EXPECT_EQ(root.widgetAt({40, 50}), &root);
  root.mouseButtonEvent({40, 50}, 0, true, 0);
  root.mouseMotionEvent({40, 50}, {1, 1}, 0, 0);
  EXPECT_TRUE(log.lines.empty());
  // A point outside the root gives null, not the root.
  EXPECT_EQ(root.widgetAt({500, 500}), nullptr);
}

TEST_F(TreeFixture, WidgetAtFindsDeepestTopmost) {
  EXPECT_EQ(root.widgetAt({40, 50}), upper);
  // In parent's frame this is (5, 5): inside lower, but short of upper, which starts at 20.
  EXPECT_EQ(root.widgetAt({15, 25}), lower);
  // In parent's frame this is (95, 95), past both children.
  EXPECT_EQ(root.widgetAt({105, 115}), parent);
  // Positions add up along the parents: 10 + 20 and 20 + 20.
  EXPECT_EQ(upper->screenPosition(), glm::ivec2(30, 40));
}

TEST_F(TreeFixture, MotionLeavingAChildClearsItsMouseFocusAndStillReachesIt) {
  // The second argument is the movement, so the pointer came from (5, 45), left of parent's edge
  // at 10.
  root.mouseMotionEvent({35, 45}, {30, 0}, 0, 0);  // from outside into parent and lower
  EXPECT_TRUE(parent->mouseFocus);
  EXPECT_TRUE(lower->mouseFocus);
  log.lines.clear();
  // The pointer came from (35, 45). It is now at 85,25 in parent's frame, beyond lower's right
  // edge at 50, and lower must still be told so that it can end its hover state.
  root.mouseMotionEvent({95, 45}, {60, 0}, 0, 0);  // out of lower, still in parent
  EXPECT_FALSE(lower->mouseFocus);
  EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "lower motion 85,25 out"),
            log.lines.end());
  // Without movement nothing enters or leaves.
  upper->mouseFocus = false;
  // The point is inside upper, but with no movement the old and new points are the same, so the
  // flag cleared by hand stays clear.
  root.mouseMotionEvent({40, 50}, {0, 0}, 0, 0);
  EXPECT_FALSE(upper->mouseFocus);
}

TEST(Widget, LayoutPassUsesFixedSizeComponents) {
  Widget root;
  Widget child(&root);
  child.size = {100, 20};
  // A zero component leaves that side of size as it is: the width stays 100 while the height goes
  // from 20 to 40.
  child.fixedSize = {0, 40};
  root.performLayout();
  EXPECT_EQ(child.size, glm::ivec2(100, 40));
}

TEST(Widget, LeftPressMovesFocusAlongTheScreensPath) {
  gxGL screen;
  screen.size = {300, 300};
  EventLog log;
  // The widgets on the stack are declared after the screen and the log, so they are destroyed
  // before what they point to.
  RecordingWidget window(&screen, "window", &log, {0, 0}, {100, 100});
  RecordingWidget button(&window, "button", &log, {10, 10}, {20, 20});

  screen.mouseButtonEvent({15, 15}, 0, true, 0);
  // The path runs from the focused widget up to the screen: button, window, screen.
  ASSERT_EQ(screen.FocusPath().size(), 3u);
  EXPECT_EQ(screen.FocusPath()[0], &button);
  EXPECT_TRUE(button.focused && window.focused && screen.focused);
  // Focus is given from the screen down to the widget.
  EXPECT_EQ(std::vector<std::string>(log.lines.end() - 2, log.lines.end()),
            (std::vector<std::string>{"window focus", "button focus"}));

  // A right press or a release never moves it.
  screen.mouseButtonEvent({80, 80}, 1, true, 0);
  screen.mouseButtonEvent({80, 80}, 0, false, 0);
  EXPECT_EQ(screen.FocusPath()[0], &button);

  // A press that no child takes still focuses the unfocused widget under it; the old path
  // loses the focus first, focused widget first.
  RecordingWidget other(&screen, "other", &log, {150, 150}, {50, 50});
  log.lines.clear();
  screen.mouseButtonEvent({160, 160}, 0, true, 0);
  EXPECT_EQ(screen.FocusPath()[0], &other);
  EXPECT_FALSE(button.focused || window.focused);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"other button 160,160 down", "button blur",
                                                 "window blur", "other focus"}));
}

// A child that, when the pointer reaches it, runs a change to its parent's children.
class ChangingChild : public Widget {
 public:
  // The children share one place and size, so the point (10, 10) hits each of them, and the order
  // of visits depends on the list alone.
  ChangingChild(Widget* parent, char name, std::string* visits)
      : Widget(parent), name_(name), visits_(visits) {
    size = {50, 50};
  }
  std::function<void()> change;
  bool mouseButtonEvent(const glm::ivec2&, int, bool, int) override { return Visit(); }
  bool mouseMotionEvent(const glm::ivec2&, const glm::ivec2&, int, int) override { return Visit(); }
  bool dispatchScroll(const glm::ivec2&, const glm::vec2&) override { return Visit(); }

 private:
  // Records the visit before running the change, and returns false so that the parent goes on to
  // the next child.
  bool Visit() {
    *visits_ += name_;
    // Taking the function out first means it runs once, even if the child is visited again.
    if (change) std::exchange(change, nullptr)();
    return false;
  }
  char name_;
  std::string* visits_;
};

TEST(Widget, HandlersThatChangeTheirSiblingsDoNotDerailTheWalk) {
  enum Event { kButton, kMotion, kScroll };
  struct Case {
    const char* what;
    Event event;
    // Freed memory makes a walk that still follows an old sibling pointer go wrong, instead of
    // passing unnoticed.
    std::vector<char> removed;  // by the topmost child d, which frees them at once
    bool detachSelf;
    int added;  // new children appended by d
    const char* visits;
  };
  // The list starts as a, b, c, d and is walked from the back. With a and c removed by d, b is
  // left, giving "db"; children appended during the walk, named n, must not be visited by it.
  const Case cases[] = {
      {"earlier siblings removed", kButton, {'a', 'c'}, false, 0, "db"},
      {"every other sibling removed", kButton, {'a', 'b', 'c'}, false, 0, "d"},
      {"itself detached, children added", kButton, {}, true, 3, "dcba"},
      {"siblings replaced", kButton, {'a', 'b', 'c'}, true, 3, "d"},
      {"motion: earlier siblings removed", kMotion, {'a', 'c'}, false, 0, "db"},
      {"scroll: earlier siblings removed", kScroll, {'b'}, false, 1, "dca"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string visits;
    Widget parent;
    parent.size = {100, 100};
    // Owns the children, while parent.children holds plain pointers. The index is the letter minus
    // 'a', so they have to be made in alphabetical order.
    std::vector<std::unique_ptr<ChangingChild>> kids;
    for (char n : std::string("abcd"))
      kids.push_back(std::make_unique<ChangingChild>(&parent, n, &visits));
    // A pointer to the object itself stays valid when kids grows and moves its unique_ptrs.
    ChangingChild* d = kids[3].get();
    d->change = [&] {
      for (char n : c.removed) {
        Widget* gone = kids[n - 'a'].get();
        parent.children.erase(std::find(parent.children.begin(), parent.children.end(), gone));
        kids[n - 'a'].reset();
      }
      // Detached but not freed, since d's own handler is still running.
      if (c.detachSelf)
        parent.children.erase(std::find(parent.children.begin(), parent.children.end(), d));
      for (int i = 0; i < c.added; ++i)
        kids.push_back(std::make_unique<ChangingChild>(&parent, 'n', &visits));
    };
    switch (c.event) {
      case kButton:
        parent.mouseButtonEvent({10, 10}, 1, true, 0);
        break;
      case kMotion:
        parent.mouseMotionEvent({10, 10}, {1, 1}, 0, 0);
        break;
      case kScroll:
        parent.dispatchScroll({10, 10}, {0.0f, 1.0f});
        break;
    }
    EXPECT_EQ(visits, c.visits);
    // d is no longer in the parent's list, so the link back is cleared before kids destroys it.
    if (c.detachSelf) kids[3]->parent = nullptr;
  }
}

}  // namespace
