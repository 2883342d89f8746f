/*
 * Feeds synthetic input events to GlMouse and hand-moved time to GlAnimator, then checks the zoom,
 * pan and transition values that come out. Each mouse test or table row starts from a fresh
 * GlMouse, because panning depends on state left by earlier press, move and release events. The
 * animator tests share one global tick counter, which their fixture resets and installs as the
 * class's clock before each test. Time there moves only when a test advances it, so start times
 * can be compared exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gl_mouse.h"

namespace {

struct WheelCase {
  const char* name;
  double zoom_before;
  KeyEvent event;
  short value;
  double zoom_after;
};

// The rows fit a step of 0.002 zoom per wheel unit: 120 * 0.002 = 0.24, so 1.0 becomes 1.24. A
// step past a limit is refused whole, not clamped: 1.1 - 0.24 = 0.86 is below 1.0, so the zoom
// stays 1.1. The 1.0 limit holds for back notches only; WheelForward with a negative delta may go
// down to 0.76, but not to zero.
TEST(GlMouse, WheelTable) {
  const std::vector<WheelCase> cases = {
      {"forward notch from 1.0", 1.0, KeyEvent_MouseWheel, 120, 1.24},
      {"back notch would go below 1.0", 1.1, KeyEvent_MouseWheel, -120, 1.1},
      {"back notch above 1.24", 2.0, KeyEvent_MouseWheel, -120, 1.76},
      {"back notch exactly to 1.0", 1.24, KeyEvent_WheelBack, -120, 1.0},
      {"forward with a negative delta to zero is refused", 0.24, KeyEvent_WheelForward, -120, 0.24},
      {"forward with a negative delta above the floor", 1.0, KeyEvent_WheelForward, -120, 0.76},
      {"back at a zoom at the floor", 0.001, KeyEvent_WheelBack, 600, 0.001},
      {"double click is ignored", 1.5, KeyEvent_LButtonDblClk, 120, 1.5},
  };
  for (const WheelCase& c : cases) {
    SCOPED_TRACE(c.name);
    GlMouse m;
    m.SetZoomLevel(c.zoom_before);
    m.KeyEventFuncs(c.event, DPoint(10, 10), c.value);
    EXPECT_NEAR(m.GetZoomLevel(), c.zoom_after, 1e-12);
  }
}

// -32768 is the lowest short; at the table's rate one such event would take about 65.5 off the
// zoom. The comparison is strict, so ending exactly on the floor fails too.
TEST(GlMouse, RepeatedNegativeWheelNeverReachesZero) {
  GlMouse m;
  for (int i = 0; i < 100; ++i) m.KeyEventFuncs(KeyEvent_WheelForward, DPoint(), -32768);
  EXPECT_GT(m.GetZoomLevel(), GlMouse::kZoomFloor);
}

TEST(GlMouse, PanUnderZoomFollowsPressPointAndRelease) {
  GlMouse m;
  m.SetMouseMode(MouseMode_Pan);
  m.SetZoomLevel(2.0);
  m.KeyEventFuncs(KeyEvent_LButtonDown, DPoint(100, 100), 0);
  m.KeyEventFuncs(KeyEvent_MouseMove, DPoint(140, 80), 0);
  // Window distance is divided by the zoom: a drag of (40, -20) at zoom 2 pans by (20, -10).
  EXPECT_DOUBLE_EQ(m.GetPosMove().x, 20.0);
  EXPECT_DOUBLE_EQ(m.GetPosMove().y, -10.0);
  m.KeyEventFuncs(KeyEvent_LButtonUp, DPoint(140, 80), 0);
  // The release stores the finished pan as the base for the next drag, which is why the next 10
  // pixel move gives 20 + 10 / 2 = 25.
  EXPECT_DOUBLE_EQ(m.GetPosPreMove().x, 20.0);
  // The next drag pans from where the last one ended.
  m.KeyEventFuncs(KeyEvent_LButtonDown, DPoint(0, 0), 0);
  m.KeyEventFuncs(KeyEvent_MouseMove, DPoint(10, 0), 0);
  EXPECT_DOUBLE_EQ(m.GetPosMove().x, 25.0);

  // While a widget took the click, moving does not pan; the release clears that.
  m.SetIsUiClick(true);
  m.KeyEventFuncs(KeyEvent_MouseMove, DPoint(100, 0), 0);
  EXPECT_DOUBLE_EQ(m.GetPosMove().x, 25.0);
  m.KeyEventFuncs(KeyEvent_LButtonUp, DPoint(100, 0), 0);
  EXPECT_FALSE(m.GetIsUiClick());
}

TEST(GlMouse, MoveWithButtonUpChangesOnlyLastMove) {
  GlMouse m;
  m.SetMouseMode(MouseMode_Pan);
  m.KeyEventFuncs(KeyEvent_MouseMove, DPoint(33, 44), 0);
  EXPECT_DOUBLE_EQ(m.GetPosCurrentMove().x, 33.0);
  EXPECT_DOUBLE_EQ(m.GetPosCurrentMove().y, 44.0);
  EXPECT_DOUBLE_EQ(m.GetPosCurrent().x, 0.0);
  EXPECT_DOUBLE_EQ(m.GetPosMove().x, 0.0);
}

struct ClampCase {
  const char* name;
  double zoom;
  int draw_width_half;
  double pan_x, pan_y;
  double want_x, want_y;
};

// At zoom 2 the limit on either side is a quarter of the window, 800 / 4 = 200 and 600 / 4 = 150;
// at zoom 1 it is zero. SetPosMove stores the pan unclamped, so CheckInRect has to run after the
// window size, zoom and pan are set.
TEST(GlMouse, CheckInRectTable) {
  const std::vector<ClampCase> cases = {
      {"zoom 1 forces pan to zero", 1.0, 1, 50, -70, 0, 0},
      {"zoom 2 within limits kept", 2.0, 1, 150, -100, 150, -100},
      {"zoom 2 clamps to +-200 and +-150", 2.0, 1, 500, -500, 200, -150},
      {"zoom 2 clamps negative x", 2.0, 1, -500, 500, -200, 150},
      {"no horizontal clamp while DrawWidthHalf is 0", 2.0, 0, 500, 500, 500, 150},
      {"zoom 0 leaves the pan alone", 0.0, 1, 500, 500, 500, 500},
  };
  for (const ClampCase& c : cases) {
    SCOPED_TRACE(c.name);
    GlMouse m;
    m.SetGlWindowWidth(800);
    m.SetGlWindowHeight(600);
    m.SetDrawWidthHalf(c.draw_width_half);
    m.SetZoomLevel(c.zoom);
    DPoint pan;
    pan.x = c.pan_x;
    pan.y = c.pan_y;
    m.SetPosMove(pan);
    m.CheckInRect();
    EXPECT_DOUBLE_EQ(m.GetPosMove().x, c.want_x);
    EXPECT_DOUBLE_EQ(m.GetPosMove().y, c.want_y);
  }
}

TEST(GlMouse, ClearKeepsLeftDownAndMode) {
  GlMouse m;
  m.SetMouseMode(MouseMode_Pan);
  m.KeyEventFuncs(KeyEvent_LButtonDown, DPoint(5, 6), 0);
  m.KeyEventFuncs(KeyEvent_MouseMove, DPoint(15, 16), 0);
  // The drag and this zoom move the state off its starting values, so the checks after Clear can
  // tell a reset from a value that never changed.
  m.SetZoomLevel(3.0);
  m.Clear();
  EXPECT_TRUE(m.GetIsLeftDown());
  EXPECT_EQ(m.GetMouseMode(), MouseMode_Pan);
  EXPECT_DOUBLE_EQ(m.GetZoomLevel(), 1.0);
  EXPECT_DOUBLE_EQ(m.GetPosMove().x, 0.0);
  EXPECT_DOUBLE_EQ(m.GetPosCurrent().x, 0.0);
  EXPECT_DOUBLE_EQ(m.GetPosCurrent().y, 16.0);
}

// A clock the test moves by hand, in 100-nanosecond ticks.
int64_t g_fake_now = 0;
int64_t FakeClock() { return g_fake_now; }

class GlAnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starts at 1000 seconds, so a test can step the clock back and still have a positive time.
    g_fake_now = 1000LL * 10000000;
    GlAnimator::SetClock(&FakeClock);
  }
  // The clock belongs to the class, not to one animator, so the fake would otherwise stay
  // installed for later tests.
  void TearDown() override { GlAnimator::SetClock(nullptr); }
  // One second is 1e7 ticks, so 0.5 adds 5,000,000; a negative argument moves the clock back.
  static void Advance(double seconds) { g_fake_now += static_cast<int64_t>(seconds * 1e7); }
};

struct CurveCase {
  GlAnimator::TransType type;
  double t;  // fraction of the one-second interval; above 1 is after it
  double want;
};

TEST_F(GlAnimatorTest, CurveTable) {
  const std::vector<CurveCase> cases = {
      {GlAnimator::Trans_Pulse, 0.2, 0.5},   {GlAnimator::Trans_Pulse, 0.5, 1.0},
      {GlAnimator::Trans_Pulse, 0.8, 0.5},   {GlAnimator::Trans_Pulse, 1.5, 0.0},
      {GlAnimator::Trans_LogIn, 0.05, 0.0},  {GlAnimator::Trans_LogIn, 0.1, 0.0},
      {GlAnimator::Trans_LogIn, 1.0, 1.0},   {GlAnimator::Trans_LogIn, 2.0, 1.0},
      {GlAnimator::Trans_LogOut, 0.05, 1.0}, {GlAnimator::Trans_LogOut, 0.1, 1.0},
      {GlAnimator::Trans_LogOut, 1.0, 0.0},  {GlAnimator::Trans_None, 0.5, 0.0},
      {GlAnimator::Trans_LogIn, 0.0, 0.0},   {GlAnimator::Trans_LogOut, 0.0, 1.0},
  };
  for (const CurveCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " t " << c.t);
    GlAnimator a(1.0f);
    a.StartAnimation(true);
    Advance(c.t);
    EXPECT_NEAR(a.GetTransPos(c.type), c.want, 1e-9);
  }
}

TEST_F(GlAnimatorTest, NeverNaNForZeroIntervalOrClockStepBack) {
  GlAnimator zero;
  zero.StartAnimation(true);
  GlAnimator running(1.0f);
  running.StartAnimation(true);
  // Elapsed time is now -5 seconds, whose logarithm would be NaN; every curve must still return a
  // value from 0 to 1.
  Advance(-5.0);  // the wall clock was set back
  for (auto type : {GlAnimator::Trans_None, GlAnimator::Trans_Pulse, GlAnimator::Trans_LogIn,
                    GlAnimator::Trans_LogOut}) {
    for (const GlAnimator* a : {&zero, &running}) {
      const double v = a->GetTransPos(type);
      EXPECT_FALSE(std::isnan(v));
      EXPECT_GE(v, 0.0);
      EXPECT_LE(v, 1.0);
    }
  }
}

TEST_F(GlAnimatorTest, DefaultIsLongPastAndStartWithoutForceDoesNotRestart) {
  GlAnimator fresh;
  EXPECT_DOUBLE_EQ(fresh.GetTransPos(GlAnimator::Trans_LogIn), 1.0);
  EXPECT_DOUBLE_EQ(fresh.GetTransPos(GlAnimator::Trans_Pulse), 0.0);

  GlAnimator a(1.0f);
  a.StartAnimation(true);
  const int64_t started = a.start_time_;
  Advance(0.5);
  a.StartAnimation(false);  // running and not ended: unchanged
  EXPECT_EQ(a.start_time_, started);
  a.EndAnimation();
  // After EndAnimation an unforced start does restart: it takes the current tick as the start time
  // and clears ended_.
  a.StartAnimation(false);
  EXPECT_EQ(a.start_time_, g_fake_now);
  EXPECT_FALSE(a.ended_);
}

// The argument of SetInterval acts as a pause after the interval and leaves interval_ at 1.0. With
// a pause of 0.5 the restart is due at 1.5 seconds: the call at 1.2 changes nothing, and the call
// at exactly 1.5 restarts, so the boundary counts as due.
TEST_F(GlAnimatorTest, SetIntervalRestartsOnlyAfterIntervalAndPause) {
  GlAnimator a(1.0f);
  a.StartAnimation(true);
  const int64_t started = a.start_time_;
  Advance(1.2);
  a.SetInterval(0.5);
  EXPECT_EQ(a.start_time_, started);
  Advance(0.3);
  a.SetInterval(0.5);
  EXPECT_EQ(a.start_time_, g_fake_now);
  EXPECT_DOUBLE_EQ(a.interval_, 1.0);
}

}  // namespace
