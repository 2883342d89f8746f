// Real X input, driven through XTest, reaching a window's thread as Windows messages.
#include <X11/keysym.h>

#include <memory>

#include "window_fixture.h"

namespace platform_tests {
namespace {

// A window at (100, 100), 200 x 150, on its own thread, with the pointer inside it at client
// (50, 30).
class RealInput : public ::testing::Test {
 protected:
  // The window's origin on the screen. Adding it turns client coordinates into the screen
  // coordinates XTest takes: client (50, 30) is screen (150, 130).
  static constexpr int kLeft = 100, kTop = 100;

  // The order matters: the pointer can only be reported inside the window once the window is
  // mapped. A fatal failure here keeps the test body from running, so the tests use both members
  // unchecked.
  void SetUp() override {
    REQUIRE_DISPLAY();
    input_ = std::make_unique<XTestInput>();  // on the display chosen above
    ASSERT_TRUE(input_->Available()) << "XTest is missing";
    window_ = std::make_unique<WindowThread>(kLeft, kTop, 200, 150);
    ASSERT_TRUE(window_->WaitMapped());
    MoveInside(50, 30);
  }

  // Moves the pointer and returns once the window has logged the move, so what a test does next
  // starts from a known position. MoveInside(25, 20) goes to screen (125, 120) and waits for the
  // lParam of client (25, 20).
  void MoveInside(int x, int y) {
    input_->MoveTo(kLeft + x, kTop + y);
    ASSERT_TRUE(log().WaitFor([&](const std::vector<Received>& l) {
      // Searched from the end, because only the newest move tells where the pointer is now; an
      // older visit to the same point must not end the wait.
      for (auto it = l.rbegin(); it != l.rend(); ++it) {
        if (it->message == WM_MOUSEMOVE) return it->lParam == MAKELPARAM(x, y);
      }
      return false;
    }));
  }

  // Filled on the window's thread while the test's thread reads it, hence the waits before each
  // look at its contents.
  MessageLog& log() { return window_->log; }
  // The mouse and key messages received, without the cursor queries and moves.
  std::vector<Received> Buttons() {
    // Wheel messages are left out, so the list also shows when a wheel notch was wrongly reported
    // as a button.
    return log().Only({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP,
                       WM_MBUTTONDOWN, WM_MBUTTONUP});
  }

  // Members are destroyed in reverse order: the window goes first, while the X connection that
  // drives it is still there.
  std::unique_ptr<XTestInput> input_;
  std::unique_ptr<WindowThread> window_;
};

TEST_F(RealInput, ClickGivesDownAndUpWithFlagsAndClientCoordinates) {
  log().Clear();
  input_->Click(1);
  // The release is the last message of a click, so once it is logged the press before it is logged
  // too.
  ASSERT_TRUE(log().WaitForMessage(WM_LBUTTONUP));
  auto b = Buttons();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
  // A press counts its own button as down, while the release below no longer does and carries 0.
  EXPECT_EQ(b[0].wParam, static_cast<WPARAM>(MK_LBUTTON));
  EXPECT_EQ(b[0].lParam, MAKELPARAM(50, 30));
  EXPECT_EQ(b[0].thread, window_->id) << "input reaches the window's own thread";
  EXPECT_EQ(b[1].message, static_cast<UINT>(WM_LBUTTONUP));
  EXPECT_EQ(b[1].wParam, 0u);
  EXPECT_EQ(log().Only({WM_SETCURSOR}).empty(), false) << "the window is asked for its cursor";

  // Right held, middle clicked: each message carries the buttons down after it.
  log().Clear();
  // X numbers the buttons 1 left, 2 middle, 3 right. The middle click falls between the right
  // press and release, so the flags run right, right and middle, right.
  input_->Button(3, true);
  input_->Click(2);
  input_->Button(3, false);
  ASSERT_TRUE(log().WaitForMessage(WM_RBUTTONUP));
  b = Buttons();
  ASSERT_EQ(b.size(), 4u);
  EXPECT_EQ(b[0].message, static_cast<UINT>(WM_RBUTTONDOWN));
  EXPECT_EQ(b[0].wParam, static_cast<WPARAM>(MK_RBUTTON));
  EXPECT_EQ(b[1].message, static_cast<UINT>(WM_MBUTTONDOWN));
  EXPECT_EQ(b[1].wParam, static_cast<WPARAM>(MK_RBUTTON | MK_MBUTTON));
  EXPECT_EQ(b[2].message, static_cast<UINT>(WM_MBUTTONUP));
  EXPECT_EQ(b[2].wParam, static_cast<WPARAM>(MK_RBUTTON));
  EXPECT_EQ(b[3].message, static_cast<UINT>(WM_RBUTTONUP));

  // Dragged out past the left edge: the coordinates go negative, as signed words.
  log().Clear();
  // The press has to happen inside the window: X then grabs the pointer for it until the release,
  // which is why a release outside still arrives here.
  input_->Button(1, true);
  input_->MoveTo(kLeft - 10, kTop + 30);
  input_->Button(1, false);
  ASSERT_TRUE(log().WaitForMessage(WM_LBUTTONUP));
  auto up = log().Only({WM_LBUTTONUP});
  // Screen x is 90 and the window starts at 100, giving -10. GET_X_LPARAM extends the sign; read
  // as an unsigned word the same bits would be 65526.
  EXPECT_EQ(GET_X_LPARAM(up[0].lParam), -10);
  EXPECT_EQ(GET_Y_LPARAM(up[0].lParam), 30);
}

TEST_F(RealInput, DoubleClickFollowsTheWindowsOrderAndLimits) {
  log().Clear();
  input_->Click(1);
  input_->Click(1);
  input_->Click(1);
  // Three releases mean all three clicks were handled, whichever of their presses became double
  // clicks.
  ASSERT_TRUE(log().WaitForMessage(WM_LBUTTONUP, 3));
  EXPECT_EQ(log().Sequence({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP,
                               WM_LBUTTONDOWN, WM_LBUTTONUP}))
      << "a third click starts a new pair";
  EXPECT_EQ(log().Only({WM_LBUTTONDBLCLK})[0].wParam, static_cast<WPARAM>(MK_LBUTTON));

  // Too far apart (5 pixels) or too late (600 ms): two single clicks.
  MoveInside(20, 20);
  log().Clear();
  // Four clicks, each ruled out as the second of a pair: the second and third are 5 pixels from
  // the one before, the fourth is at the third's place but 600 ms later.
  input_->Click(1);
  MoveInside(25, 20);
  input_->Click(1);
  MoveInside(20, 20);
  input_->Click(1);
  input_->Button(1, true, 600);
  input_->Button(1, false);
  ASSERT_TRUE(log().WaitForMessage(WM_LBUTTONUP, 4));
  EXPECT_EQ(MessageLog::Count(log().Snapshot(), WM_LBUTTONDBLCLK), 0);
}

TEST_F(RealInput, DoubleClicksOnlyForClassesThatAskForThem) {
  // A static, so the class is registered once per process: registering a name twice fails, which
  // would break a repeated run of this test.
  static const bool registered = [] {
    // Zero-initialised, so the style lacks CS_DBLCLKS; that is the one property this test depends
    // on.
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = u"platform_test_no_dblclks";
    return RegisterClassW(&wc) != 0;
  }();
  ASSERT_TRUE(registered);
  // Declared before the pump so that it outlives the pump's thread, which writes to it.
  MessageLog plain_log;
  PumpThread pump;
  HWND plain = nullptr;
  // The window belongs to the thread that creates it, so creation runs on the pump, which then
  // dispatches its messages. It spans x 500 to 600, clear of the fixture's window, which ends at
  // 300.
  pump.Run([&] {
    plain = CreateWindowExW(0, u"platform_test_no_dblclks", u"plain", WS_OVERLAPPED, 500, 100, 100,
                            100, nullptr, nullptr, nullptr, &plain_log);
    ShowWindow(plain, SW_SHOW);
  });
  // A paint shows the window is on the screen; clicks sent earlier could miss it.
  ASSERT_TRUE(plain_log.WaitForMessage(WM_PAINT));
  input_->MoveTo(550, 150);
  input_->Click(1);
  input_->Click(1);
  ASSERT_TRUE(plain_log.WaitForMessage(WM_LBUTTONUP, 2));
  EXPECT_EQ(plain_log.Sequence({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
  // Only the owning thread may destroy a window, so this goes through the pump as well.
  pump.Run([&] { DestroyWindow(plain); });
}

TEST_F(RealInput, WheelNotchesCarryTheDeltaAndScreenCoordinates) {
  log().Clear();
  // X reports the wheel as buttons: 4 is a notch up, 5 a notch down.
  input_->Click(4);
  input_->Click(5);
  ASSERT_TRUE(log().WaitForMessage(WM_MOUSEWHEEL, 2));
  auto w = log().Only({WM_MOUSEWHEEL});
  ASSERT_EQ(w.size(), 2u) << "the wheel's releases are not messages";
  // One notch is 120, positive away from the user and negative towards them.
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(w[0].wParam), 120);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(w[1].wParam), -120);
  // Unlike button messages, wheel messages carry screen coordinates: client (50, 30) arrives as
  // (150, 130).
  EXPECT_EQ(GET_X_LPARAM(w[0].lParam), kLeft + 50);
  EXPECT_EQ(GET_Y_LPARAM(w[0].lParam), kTop + 30);
  EXPECT_EQ(w[0].thread, window_->id);
  EXPECT_TRUE(Buttons().empty());
  POINT cursor{};
  ASSERT_TRUE(GetCursorPos(&cursor));
  EXPECT_EQ(cursor.x, kLeft + 50);
  EXPECT_EQ(cursor.y, kTop + 30);
}

TEST_F(RealInput, AltF4IsASystemKeyWithAltDown) {
  log().Clear();
  input_->Key(XK_Alt_L, true);
  input_->Tap(XK_F4);
  input_->Key(XK_Alt_L, false);
  // Two releases are expected, F4's and then Alt's own.
  ASSERT_TRUE(log().WaitForMessage(WM_SYSKEYUP, 2));
  // Plain key presses are included so that one sent in place of, or beside, a system key would be
  // noticed.
  auto keys = log().Only({WM_KEYDOWN, WM_SYSKEYDOWN});
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].message, static_cast<UINT>(WM_SYSKEYDOWN));
  EXPECT_EQ(keys[0].wParam, static_cast<WPARAM>(VK_MENU));
  EXPECT_EQ(keys[1].message, static_cast<UINT>(WM_SYSKEYDOWN));
  EXPECT_EQ(keys[1].wParam, static_cast<WPARAM>(VK_F4));
  EXPECT_TRUE(keys[1].lParam & (1 << 29)) << "the context bit says Alt is held";
  // GetKeyState sets the high bit of a 16-bit value for a key that is down, which makes it
  // negative.
  EXPECT_LT(keys[1].menu_key_state, 0)
      << "GetKeyState(VK_MENU) reports Alt down during the message";
  EXPECT_EQ(keys[1].thread, window_->id);
  EXPECT_TRUE(IsWindow(window_->hwnd)) << "a window that swallows the key stays open";
  // After the release, Alt is up again for the next message.
  PostMessageW(window_->hwnd, WM_APP, 0, 0);
  ASSERT_TRUE(log().WaitForMessage(WM_APP));
  EXPECT_GE(log().Only({WM_APP})[0].menu_key_state, 0);
}

TEST_F(RealInput, EscapeAndLettersTranslateToCharacters) {
  log().Clear();
  input_->Tap(XK_Escape);
  input_->Tap(XK_Return);
  ASSERT_TRUE(log().WaitForMessage(WM_KEYUP, 2));
  EXPECT_EQ(log().Sequence({WM_KEYDOWN, WM_CHAR, WM_KEYUP}),
            (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
  auto chars = log().Only({WM_CHAR});
  EXPECT_EQ(chars[0].wParam, 27u);
  EXPECT_EQ(chars[1].wParam, 13u);
  auto downs = log().Only({WM_KEYDOWN});
  EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>(VK_ESCAPE));
  EXPECT_EQ(downs[1].wParam, static_cast<WPARAM>(VK_RETURN));
  EXPECT_EQ(downs[0].lParam & 0xFFFF, 1) << "repeat count";

  // Caps Lock toggles: the letter comes upper case and GetKeyState shows the toggle bit.
  log().Clear();
  // Five taps but three characters, as Caps Lock types none. The presses are numbered a, Caps, a,
  // Caps, 1, and the second Caps tap turns the lock off again.
  input_->Tap(XK_a);
  input_->Tap(XK_Caps_Lock);
  input_->Tap(XK_a);
  input_->Tap(XK_Caps_Lock);
  input_->Tap(XK_1);
  ASSERT_TRUE(log().WaitForMessage(WM_KEYUP, 5));
  chars = log().Only({WM_CHAR});
  ASSERT_EQ(chars.size(), 3u);
  EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>('a'));
  EXPECT_EQ(chars[1].wParam, static_cast<WPARAM>('A'));
  EXPECT_EQ(chars[2].wParam, static_cast<WPARAM>('1'));
  downs = log().Only({WM_KEYDOWN});
  ASSERT_EQ(downs.size(), 5u);
  // The key code names the key, not the character: it is 'A' for a lower case letter too.
  EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>('A'));
  // The low bit is the toggle; the high bit would say the key is held.
  EXPECT_EQ(downs[0].caps_key_state & 1, 0);
  EXPECT_EQ(downs[1].wParam, static_cast<WPARAM>(VK_CAPITAL));
  EXPECT_EQ(downs[2].caps_key_state & 1, 1) << "toggled, as of the message";
  EXPECT_EQ(downs[4].wParam, static_cast<WPARAM>('1'));
  EXPECT_EQ(downs[4].caps_key_state & 1, 0);
}

TEST_F(RealInput, KeysMapToVirtualKeyCodes) {
  struct Key {
    KeySym keysym;
    WPARAM vk;
  };
  // Num Lock is off at first: the keypad's 7 is Home, as on Windows; then on, it is a digit.
  const Key keys[] = {{XK_q, 'Q'},
                      {XK_5, '5'},
                      {XK_Return, VK_RETURN},
                      {XK_Escape, VK_ESCAPE},
                      {XK_BackSpace, VK_BACK},
                      {XK_Tab, VK_TAB},
                      {XK_space, VK_SPACE},
                      {XK_Home, VK_HOME},
                      {XK_End, VK_END},
                      {XK_Left, VK_LEFT},
                      {XK_Up, VK_UP},
                      {XK_Right, VK_RIGHT},
                      {XK_Down, VK_DOWN},
                      {XK_Insert, VK_INSERT},
                      {XK_Delete, VK_DELETE},
                      {XK_F1, VK_F1},
                      {XK_F12, VK_F12},
                      {XK_Shift_L, VK_SHIFT},
                      {XK_KP_7, VK_HOME},
                      {XK_Num_Lock, VK_NUMLOCK},
                      {XK_KP_7, VK_NUMPAD7},
                      {XK_KP_Subtract, VK_SUBTRACT},
                      {XK_minus, VK_OEM_MINUS},
                      {XK_period, VK_OEM_PERIOD},
                      {XK_Num_Lock, VK_NUMLOCK}};
  log().Clear();
  std::vector<WPARAM> expected;
  // The table's order counts: the keypad's 7 is tapped once on each side of the first Num Lock,
  // and the last entry turns the lock off again.
  for (const Key& k : keys) {
    input_->Tap(k.keysym);
    expected.push_back(k.vk);
  }
  ASSERT_TRUE(log().WaitForMessage(WM_KEYUP, static_cast<int>(expected.size())));
  std::vector<WPARAM> got;
  for (const Received& r : log().Only({WM_KEYDOWN})) got.push_back(r.wParam);
  EXPECT_EQ(got, expected);
  // Delete types no character; Backspace and Tab do.
  std::vector<WPARAM> chars;
  for (const Received& r : log().Only({WM_CHAR})) chars.push_back(r.wParam);
  // Eleven characters from 25 keys. The keypad's 7 types only with Num Lock on, and '-' comes
  // twice, from the keypad and from the main keys.
  EXPECT_EQ(chars, (std::vector<WPARAM>{'q', '5', 13, 27, 8, 9, ' ', '7', '-', '-', '.'}));
}

TEST_F(RealInput, MouseLeaveComesOncePerArming) {
  TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, window_->hwnd, HOVER_DEFAULT};
  // The pointer is still inside from SetUp, so the request stays armed until it leaves.
  ASSERT_TRUE(TrackMouseEvent(&tme));
  log().Clear();
  input_->MoveTo(700, 700);
  ASSERT_TRUE(log().WaitForMessage(WM_MOUSELEAVE));
  EXPECT_EQ(log().Only({WM_MOUSELEAVE})[0].thread, window_->id);
  // Back in and out again without arming: no second leave, checked after a later message.
  MoveInside(60, 60);
  input_->MoveTo(700, 700);
  // This last move acts as a barrier: it is logged after any leave the trip outside could have
  // caused, so the count below is final.
  MoveInside(70, 70);
  EXPECT_EQ(MessageLog::Count(log().Snapshot(), WM_MOUSELEAVE), 1);
  // Armed again, then out: one more. Armed while outside: due at once.
  ASSERT_TRUE(TrackMouseEvent(&tme));
  input_->MoveTo(700, 700);
  ASSERT_TRUE(log().WaitForMessage(WM_MOUSELEAVE, 2));
  // The pointer still rests at (700, 700), outside, so the third leave needs no further move.
  ASSERT_TRUE(TrackMouseEvent(&tme));
  ASSERT_TRUE(log().WaitForMessage(WM_MOUSELEAVE, 3));
}

}  // namespace
}  // namespace platform_tests
