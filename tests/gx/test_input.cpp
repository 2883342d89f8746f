/*
 * Feeds scripted window events to a headless screen and compares the lines that its recording
 * widgets log with the expected ones. A scene builds a small widget tree, steps describe the
 * events, and a step runner passes them to the screen, which has to be started before it accepts
 * input. Since presses reach the widgets at the last motion point, most scripts move the pointer
 * first. Further tests cover the mouse state, Korean character input, widgets removed while they
 * hold focus, and input that comes too early.
 */
#include <gtest/gtest.h>

#include <memory>

#include "gx_gl_api.h"
#include "recording_widget.h"
#include "screen_fixture.h"

namespace {

constexpr int kResize = -1;  // step kinds besides the KeyEvent values
constexpr int kScale = -2;

// The meaning of the fields depends on kind: for input events x and y are a window point and value
// is a key code or wheel amount; for a resize they are the new size; for scaling they are the
// design size and value is the mode.
struct Step {
  int kind;
  double x;
  double y;
  int value;
};

Step Move(double x, double y) { return {KeyEvent_MouseMove, x, y, 0}; }
// The point is left at (0, 0) because widgets receive a press where the pointer last moved.
// Without a Move before it, this press doesn't hit the button.
Step Press() { return {KeyEvent_LButtonDown, 0, 0, 0}; }
Step Release() { return {KeyEvent_LButtonUp, 0, 0, 0}; }
Step Key(KeyEvent e, int v) { return {e, 0, 0, v}; }

// A 400 x 300 screen with a window at (100, 100) holding a button at (10, 10), and a widget
// beside them; every widget records what reaches it.
struct Scene {
  // Members are destroyed in reverse order: side, then btn before its parent win, then the log,
  // and the screen last. Each widget thus goes before its parent and before the log it was given.
  gxGL screen;
  EventLog log;
  std::unique_ptr<RecordingWidget> win, btn, side;

  Scene() {
    win = std::make_unique<RecordingWidget>(&screen, "win", &log, glm::ivec2(100, 100),
                                            glm::ivec2(100, 100));
    btn = std::make_unique<RecordingWidget>(win.get(), "btn", &log, glm::ivec2(10, 10),
                                            glm::ivec2(30, 30));
    side = std::make_unique<RecordingWidget>(&screen, "side", &log, glm::ivec2(300, 0),
                                             glm::ivec2(50, 50));
  }
  // Closes the screen while its widgets are still alive, since a destructor's body runs before the
  // members are destroyed.
  ~Scene() { screen.GlClose(); }

  void Run(const Step& s) {
    if (s.kind == kResize) {
      screen.GlResize(static_cast<int>(s.x), static_cast<int>(s.y));
    } else if (s.kind == kScale) {
      screen.SetAutoScale(static_cast<float>(s.x), static_cast<float>(s.y),
                          static_cast<AutoScaleMode>(s.value));
    } else {
      DPoint p;
      p.x = s.x;
      p.y = s.y;
      // The value is narrowed to 16 bits, so codes from 0x8000 up arrive negative; the Hangul test
      // depends on it.
      screen.KeyEventFuncs(static_cast<KeyEvent>(s.kind), p, static_cast<short>(s.value));
    }
  }

  // What the widgets saw, without the plain motion lines.
  std::vector<std::string> Seen() const {
    std::vector<std::string> out;
    // Only plain motion is dropped. Drag lines use another word and stay, so the table can show
    // captured motion.
    for (const std::string& l : log.lines)
      if (l.find(" motion ") == std::string::npos) out.push_back(l);
    return out;
  }
};

TEST(InputRouting, EventTable) {
  using Lines = std::vector<std::string>;
  // A widget is given points relative to its parent. Window point (115, 115) becomes (116, 117)
  // after the offset; win gets that, and btn gets it less win's origin (100, 100), so (16, 17).
  // Focus follows only after the button event has gone down to the innermost widget.
  const Lines pressOnBtn = {"win button 116,117 down", "btn button 16,17 down", "win focus",
                            "btn focus"};
  auto with = [](Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    Lines seen;
  };
  // Some numbers traced: 114.9 is cut to 114 and offset to 115. A drag to (350, 250) becomes (351,
  // 252), then (251, 152) inside win. A 200 x 150 design stretched to 400 x 300 has factor 2, so
  // 230 maps to 115. Key 65 gives 'a', 97 + 256 = 353.
  const Case cases[] = {
      {"a press without motion lands at the last motion point, not at the press point",
       {{KeyEvent_LButtonDown, 115, 115, 0}},
       {}},
      {"press and release on the button; the pointer is offset by (1, 2)",
       {Move(115, 115), Press(), Release()},
       with(pressOnBtn, {"win button 116,117 up", "btn button 16,17 up"})},
      {"fractional window points are truncated before the offset",
       {Move(114.9, 115.2), Press()},
       {"win button 115,117 down", "btn button 15,17 down", "win focus", "btn focus"}},
      {"drag capture: motion becomes drags, a release outside reaches the pressed widget",
       {Move(115, 115), Press(), Move(350, 250), Release()},
       with(pressOnBtn, {"btn drag 251,152", "btn button 251,152 up"})},
      {"a double click is a press",
       {Move(115, 115), {KeyEvent_LButtonDblClk, 1, 1, 0}},
       pressOnBtn},
      {"right button and wheel never reach the widgets",
       {Move(115, 115),
        {KeyEvent_RButtonDown, 0, 0, 0},
        {KeyEvent_RButtonUp, 0, 0, 0},
        {KeyEvent_MouseWheel, 115, 115, 120},
        {KeyEvent_WheelBack, 115, 115, -120}},
       {}},
      {"keys travel the focus path from the outermost widget in, the screen excluded",
       {Move(115, 115), Press(), Release(), Key(KeyEvent_KeyDown, 65), Key(KeyEvent_SpecialKey, 36),
        Key(KeyEvent_SpecialKey, 35), Key(KeyEvent_KeyDown, 46), Key(KeyEvent_KeyDown, 103)},
       with(pressOnBtn, {"win button 116,117 up", "btn button 16,17 up", "win char 353",
                         "btn char 353", "win key 268", "btn key 268", "win key 269", "btn key 269",
                         "win key 46", "btn key 46", "win char 311", "btn char 311"})},
      {"keys that offer nothing, and Latin character input",
       {Move(115, 115), Press(), Key(KeyEvent_KeyDown, 32), Key(KeyEvent_KeyDown, 16),
        Key(KeyEvent_CharInput, 65)},
       pressOnBtn},
      {"a press on empty screen area clears the focus; keys then reach nobody",
       {Move(115, 115), Press(), Release(), Move(380, 280), Press(), Key(KeyEvent_KeyDown, 65)},
       with(pressOnBtn, {"win button 116,117 up", "btn button 16,17 up", "btn blur", "win blur"})},
      {"focus moves to another widget: old path blurs first, then the new one focuses",
       {Move(115, 115), Press(), Release(), Move(310, 10), Press()},
       with(pressOnBtn, {"win button 116,117 up", "btn button 16,17 up", "side button 311,12 down",
                         "btn blur", "win blur", "side focus"})},
      {"stretch scaling divides the window point by the factors",
       {{kScale, 200, 150, AutoScale_Stretch}, Move(230, 230), Press()},
       pressOnBtn},
      {"a minimised window drops pointer events",
       {{kScale, 400, 300, AutoScale_Stretch}, {kResize, 0, 0, 0}, Move(115, 115), Press()},
       {}},
      {"a zero design size drops pointer events",
       {{kScale, 0, 0, AutoScale_FitWidth}, Move(115, 115), Press()},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new scene for each case, so focus, a held button or a scale setting can't leak into the
    // next.
    Scene scene;
    ASSERT_TRUE(StartHeadless(scene.screen, 400, 300));
    for (const Step& s : c.steps) scene.Run(s);
    EXPECT_EQ(scene.Seen(), c.seen);
  }
}

TEST(InputRouting, WheelAndPressPointFeedTheScreensMouse) {
  Scene scene;
  ASSERT_TRUE(StartHeadless(scene.screen, 400, 300));
  gxGL_GlKeyEvent(&scene.screen, KeyEvent_MouseWheel, 10, 10, 65536 + 120);  // low 16 bits
  EXPECT_NEAR(scene.screen.Mouse().GetZoomLevel(), 1.24, 1e-9);
  scene.Run({KeyEvent_LButtonDown, 250, 40, 0});
  // The mouse state keeps the press event's own point, without the pointer offset and with no
  // motion needed, unlike the widgets.
  EXPECT_DOUBLE_EQ(scene.screen.Mouse().GetPosPre().x, 250.0);
}

TEST(InputRouting, HangulSyllableArrivesAsTwoCp949Bytes) {
  // Conversion to unsigned extends the sign, so the byte 0xB0 arrives as 0xFFFFFFB0. Comparing
  // with plain 0xB0 would fail.
  const unsigned b0 = static_cast<unsigned>(-80);  // 0xB0 widened as a signed char
  const unsigned b1 = static_cast<unsigned>(-95);  // 0xA1
  // The window is offered the bytes before the button inside it; the button takes everything.
  struct Case {
    const char* what;
    // -1 sets no limit. A refused character is still recorded, which is why win lists b0 even when
    // it accepts none.
    int winAccepts;  // characters the window accepts before refusing
    std::vector<unsigned> winChars;
    std::vector<unsigned> btnChars;
  };
  // A widget has consumed the syllable only when it accepts both bytes; otherwise the next one in
  // the focus path gets both again from the start, never just the second.
  const Case cases[] = {
      {"the first focused widget takes both bytes", -1, {b0, b1}, {}},
      {"refusing the first byte passes the syllable on", 0, {b0}, {b0, b1}},
      {"taking only the first byte passes it on too", 1, {b0, b1}, {b0, b1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene scene;
    scene.win->accept_chars = c.winAccepts;
    scene.btn->accept_chars = -1;
    ASSERT_TRUE(StartHeadless(scene.screen, 400, 300));
    scene.Run(Move(115, 115));
    scene.Run(Press());
    // U+AC00 travels as a signed 16-bit value, so it arrives negative.
    scene.Run(Key(KeyEvent_CharInput, static_cast<short>(0xAC00)));
    EXPECT_EQ(scene.win->chars, c.winChars);
    EXPECT_EQ(scene.btn->chars, c.btnChars);
  }
}

TEST(InputRouting, RemovedWidgetLeavesFocusAndDrag) {
  Scene scene;
  ASSERT_TRUE(StartHeadless(scene.screen, 400, 300));
  scene.Run(Move(115, 115));
  scene.Run(Press());  // btn focused and held as the drag widget
  ASSERT_EQ(scene.screen.DragWidget(), scene.btn.get());
  // Only win is removed, yet btn inside it holds the focus and the drag, so the screen has to
  // forget the whole subtree.
  scene.screen.removeWidget(scene.win.get());
  scene.btn.reset();
  scene.win.reset();
  EXPECT_EQ(scene.screen.DragWidget(), nullptr);
  // With nothing focused the path still holds the screen itself.
  EXPECT_EQ(scene.screen.FocusPath(), std::vector<Widget*>{&scene.screen});
  // Nothing below reaches the freed widgets (the address sanitizer build checks it).
  scene.Run(Move(200, 200));
  scene.Run(Release());
  scene.Run(Key(KeyEvent_KeyDown, 65));
  EXPECT_EQ(scene.screen.children.size(), 1u);
}

TEST(InputRouting, InputBeforeReadyIsDropped) {
  Scene scene;
  // The size is set but the screen isn't started, so a zero size can't be the reason the input is
  // dropped.
  scene.screen.GlResize(400, 300);
  scene.Run(Move(115, 115));
  scene.Run(Press());
  EXPECT_TRUE(scene.log.lines.empty());
  EXPECT_DOUBLE_EQ(scene.screen.Mouse().GetPosPre().x, 0.0);
}

}  // namespace
