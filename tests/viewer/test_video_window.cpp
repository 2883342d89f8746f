// The video window: what each message does (forwarded event, console line, notification to the
// host), real keys, two windows, and the end of a window's thread.
#include <future>

#include "viewer_fixture.h"

namespace real_input {
namespace {

// Sends the video window synthetic messages and real key presses, and checks how the window is
// created, placed and ended through the exported calls. What a message did is read back from the
// events the recording viewer took, the captured console lines and the notifications that reached
// the host. Reading events or notifications also removes them, so a test empties them just before
// the step it measures. The thread tests compare settled counts with one taken at their start, so
// they don't depend on how many threads the process runs otherwise.
constexpr WORD kGreen = FOREGROUND_GREEN;
// MAKELPARAM puts x in the low word and y in the high one: 30 + 40 * 65536 = 2621470, which the
// procedure must split back into (30, 40).
constexpr LPARAM kAt = MAKELPARAM(30, 40);

// One message and everything it may cause. An empty forwarded or host list is a check in itself:
// the message must then reach no viewer, or post nothing.
struct Row {
  const char* what;
  bool viewer;  // a viewer exists
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  // Kind, x, y and a value, which is the delta for the wheel and the key or character code for the
  // keyboard.
  std::vector<Event> forwarded;
  const char* line;  // green console line, "%p" for the window; null for none
  std::vector<std::tuple<UINT, WPARAM, LPARAM>> host;
  LRESULT result;
};

TEST_F(HostedVideoWindow, EachMessageForwardsPrintsAndNotifiesAsItsRowSays) {
  ASSERT_EQ(HostWindow(), host_->hwnd) << "notifications go to the parent of the host child";
  // This pointer keeps the viewer alive through the rows that uninstall it, so its event list can
  // still be read there and shown to be empty.
  const std::shared_ptr<RecordingViewer> viewer = InstallViewer(true);
  // The pointer rests inside the window, so that tracking it posts no leave of its own.
  ASSERT_TRUE(PointAtVideoWindow(*viewer));
  // Far outside the 100 x 100 window. The wheel rows expect these same numbers in the event and in
  // the line, so the position must pass through unconverted.
  const LPARAM wheelAt = MAKELPARAM(500, 600);
  // MAKEWPARAM(0, -120) stores 0xFF88 in the high word, which gives -120 only when read as signed;
  // unsigned it would be 65416. An escape character reaches the host as WM_KEYDOWN only while a
  // viewer exists, whereas a system escape reaches it either way.
  const Row rows[] = {
      {"move", true, WM_MOUSEMOVE, 0, kAt, {{KeyEvent_MouseMove, 30, 40, 0}}, nullptr, {}, 0},
      {"left press",
       true,
       WM_LBUTTONDOWN,
       MK_LBUTTON,
       kAt,
       {{KeyEvent_LButtonDown, 30, 40, 0}},
       "HWND:%p WM_LBUTTONDOWN (30, 40)",
       {},
       0},
      {"left release",
       true,
       WM_LBUTTONUP,
       0,
       kAt,
       {{KeyEvent_LButtonUp, 30, 40, 0}},
       "HWND:%p WM_LBUTTONUP   (30, 40)",
       {{MSG_VIEW_CLICKED, 0, kAt}},
       0},
      {"double click",
       true,
       WM_LBUTTONDBLCLK,
       MK_LBUTTON,
       kAt,
       {{KeyEvent_LButtonDblClk, 30, 40, 0}},
       "HWND:%p WM_LBUTTONDBLCLK (30, 40)",
       {},
       0},
      {"right press",
       true,
       WM_RBUTTONDOWN,
       MK_RBUTTON,
       kAt,
       {{KeyEvent_RButtonDown, 30, 40, 0}},
       "HWND:%p WM_RBUTTONDOWN (30, 40)",
       {},
       0},
      {"right release",
       true,
       WM_RBUTTONUP,
       0,
       kAt,
       {{KeyEvent_RButtonUp, 30, 40, 0}},
       "HWND:%p WM_RBUTTONUP (30, 40)",
       {},
       0},
      {"middle press",
       true,
       WM_MBUTTONDOWN,
       MK_MBUTTON,
       kAt,
       {},
       "HWND:%p WM_MBUTTONDOWN (30, 40)",
       {},
       0},
      {"middle release", true, WM_MBUTTONUP, 0, kAt, {}, "HWND:%p WM_MBUTTONUP   (30, 40)", {}, 0},
      {"wheel back",
       true,
       WM_MOUSEWHEEL,
       MAKEWPARAM(0, -120),
       wheelAt,
       {{KeyEvent_WheelBack, 500, 600, -120}},
       "HWND:%p WM_MOUSEWHEEL  delta=-120, pos=(500, 600)",
       {},
       0},
      {"wheel forward",
       true,
       WM_MOUSEWHEEL,
       MAKEWPARAM(0, 120),
       wheelAt,
       {{KeyEvent_WheelForward, 500, 600, 120}},
       "HWND:%p WM_MOUSEWHEEL  delta=120, pos=(500, 600)",
       {},
       0},
      {"mouse leave", true, WM_MOUSELEAVE, 0, 0, {{KeyEvent_MouseLeave, 0, 0, 0}}, nullptr, {}, 0},
      {"editing key",
       true,
       WM_KEYDOWN,
       VK_LEFT,
       0,
       {{KeyEvent_SpecialKey, 0, 0, VK_LEFT}},
       nullptr,
       {},
       0},
      {"enter",
       true,
       WM_KEYDOWN,
       VK_RETURN,
       0,
       {{KeyEvent_SpecialKey, 0, 0, VK_RETURN}},
       nullptr,
       {},
       0},
      {"other key", true, WM_KEYDOWN, 'A', 0, {{KeyEvent_KeyDown, 0, 0, 'A'}}, nullptr, {}, 0},
      {"character", true, WM_CHAR, 'a', 1, {{KeyEvent_CharInput, 0, 0, 'a'}}, nullptr, {}, 0},
      {"escape character",
       true,
       WM_CHAR,
       VK_ESCAPE,
       0x10001,
       {{KeyEvent_CharInput, 0, 0, 27}},
       nullptr,
       {{WM_KEYDOWN, VK_ESCAPE, 0x10001}},
       0},
      {"system escape",
       true,
       WM_SYSKEYDOWN,
       VK_ESCAPE,
       0x20001,
       {},
       nullptr,
       {{WM_SYSKEYDOWN, VK_ESCAPE, 0x20001}},
       0},
      {"F4 without ALT", true, WM_SYSKEYDOWN, VK_F4, 0, {}, nullptr, {}, 0},
      {"F10 is swallowed", true, WM_SYSKEYDOWN, VK_F10, 0, {}, nullptr, {}, 0},
      {"unknown command", true, WM_COMMAND, 1234, 0, {}, "HWND:%p WM_COMMAND 1234", {}, 0},
      {"size",
       true,
       WM_SIZE,
       0,
       MAKELPARAM(320, 240),
       {},
       "HWND:%p WM_SIZE width=320, height=240",
       {},
       0},
      {"background",
       true,
       WM_ERASEBKGND,
       0,
       0,
       {},
       "HWND:%p WM_ERASEBKGND: Background cleared",
       {},
       1},
      {"paint", true, WM_PAINT, 0, 0, {}, "HWND:%p WM_PAINT: Screen cleared", {}, 0},
      {"cursor", true, WM_SETCURSOR, 0, HTCLIENT, {}, nullptr, {}, 0},
      {"create", true, WM_CREATE, 0, 0, {}, nullptr, {}, 0},
      // Before kvVideoGLCreate: nothing reaches a viewer, the lines and most posts still come.
      {"wheel, no viewer",
       false,
       WM_MOUSEWHEEL,
       MAKEWPARAM(0, -120),
       wheelAt,
       {},
       "HWND:%p WM_MOUSEWHEEL  delta=-120, pos=(500, 600)",
       {},
       0},
      {"leave, no viewer", false, WM_MOUSELEAVE, 0, 0, {}, nullptr, {}, 0},
      {"left release, no viewer",
       false,
       WM_LBUTTONUP,
       0,
       kAt,
       {},
       "HWND:%p WM_LBUTTONUP   (30, 40)",
       {{MSG_VIEW_CLICKED, 0, kAt}},
       0},
      {"escape character, no viewer", false, WM_CHAR, VK_ESCAPE, 1, {}, nullptr, {}, 0},
      {"system escape, no viewer",
       false,
       WM_SYSKEYDOWN,
       VK_ESCAPE,
       1,
       {},
       nullptr,
       {{WM_SYSKEYDOWN, VK_ESCAPE, 1}},
       0},
  };
  // Drops what the setup and the pointer's move posted, which would otherwise count against the
  // first row.
  HostNotifications();
  for (const Row& row : rows) {
    g_render_main.Exchange(row.viewer ? viewer : nullptr);
    viewer->TakeEvents();
    platform_test::ConsoleCaptureBegin();
    // The window belongs to another thread, so SendMessageW returns only after its procedure has
    // finished; the events and the console line are complete by then.
    const LRESULT result = SendMessageW(video_, row.message, row.wParam, row.lParam);
    const auto console = platform_test::ConsoleCaptureEnd();
    EXPECT_EQ(result, row.result) << row.what;
    EXPECT_EQ(viewer->TakeEvents(), row.forwarded) << row.what;
    // A null line skips the console check; it does not assert that nothing was printed.
    if (row.line) {
      // The handle is known only at run time, so each line is a format string and must hold
      // exactly one %p.
      EXPECT_TRUE(HasLine(console, kGreen, StringFormat(row.line, static_cast<void*>(video_))))
          << row.what;
    }
    std::vector<std::tuple<UINT, WPARAM, LPARAM>> posted;
    for (const auto& r : HostNotifications()) posted.emplace_back(r.message, r.wParam, r.lParam);
    // The whole list is compared, so an extra post fails the row just as a missing one does.
    EXPECT_EQ(posted, row.host) << row.what;
  }
  // The last rows ran without a viewer, so the recording one is put back.
  g_render_main.Exchange(viewer);
  // The size row only sent WM_SIZE and never resized the window, so 320 x 240 can come only from
  // that message's lParam.
  const Size2D size = viewer->GetWindowSize();
  EXPECT_EQ(size.width, 320);
  EXPECT_EQ(size.height, 240) << "the size reached the viewer's screen";
}

TEST_F(HostedVideoWindow, IsPlacedShownAndFramelessInsideTheHostChild) {
  EXPECT_EQ(GetParent(video_), child_);
  EXPECT_TRUE(IsWindowVisible(video_));
  EXPECT_EQ(GetWindowLongPtrW(video_, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME), 0);
  // With this style the host child leaves the video window's area out of its own painting.
  EXPECT_NE(GetWindowLongPtrW(child_, GWL_STYLE) & WS_CLIPCHILDREN, 0);
  RECT r{};
  GetClientRect(video_, &r);
  EXPECT_EQ(r.right, 100);
  EXPECT_EQ(r.bottom, 100);
  EXPECT_NE(kvWindowSetPosition(video_, 10, 20, 200, 150), 0);
  GetClientRect(video_, &r);
  // Without a frame the client area is as large as the window, so the width asked for comes back
  // unchanged.
  EXPECT_EQ(r.right, 200);
  // The result tells whether the window was visible before the call, not whether the call worked.
  EXPECT_EQ(kvWindowHide(video_), TRUE) << "it was visible";
  EXPECT_FALSE(IsWindowVisible(video_));
  EXPECT_EQ(kvWindowShow(video_), FALSE) << "it was hidden";
  EXPECT_TRUE(IsWindowVisible(video_));
  HWND bogus = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7777));
  // Zero is also what showing a hidden window returns, so a caller can't tell a bad handle from
  // that case by the result.
  EXPECT_EQ(kvWindowShow(bogus), 0);
  EXPECT_EQ(kvWindowSetPosition(bogus, 0, 0, 1, 1), 0);
}

TEST_F(HostedVideoWindow, TheMfcWindowIsNeitherPlacedNorShownAndPrintsItsHandle) {
  // The capture starts before the window exists because its own thread prints the line while it is
  // being created.
  platform_test::ConsoleCaptureBegin();
  HWND mfc = kvWindowCreateMFC();
  // The thread prints the handle after handing it over, before its message loop.
  SendMessageW(mfc, WM_NULL, 0, 0);
  const auto console = platform_test::ConsoleCaptureEnd();
  ASSERT_NE(mfc, nullptr);
  EXPECT_EQ(GetParent(mfc), nullptr);
  EXPECT_FALSE(IsWindowVisible(mfc));
  EXPECT_EQ(host_child_hwnd.load(), child_) << "the host child stays";
  EXPECT_TRUE(
      HasLine(console, FOREGROUND_RED, StringFormat("kvWindowCreateMFC HWND : %d", PtrLow32(mfc))));
  // Its notifications go to the host window of the last kvWindowCreate.
  HostNotifications();
  SendMessageW(mfc, WM_LBUTTONUP, 0, kAt);
  const auto posted = HostNotifications();
  // Stops the test here if nothing came, since the next line reads the first element.
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].message, MSG_VIEW_CLICKED);
  // Not inside the host, it outlives it: a close ends it and its thread.
  PostMessageW(mfc, WM_CLOSE, 0, 0);
  // The close is only posted and is handled later on the window's thread, so the test has to poll.
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(mfc); }, std::chrono::seconds(10)));
}

// Escape and ALT+F4 typed on the real keyboard reach the host; the video window stays open.
TEST_F(HostedVideoWindow, EscapeAndAltF4TypedInTheWindowReachTheHost) {
  const std::shared_ptr<RecordingViewer> viewer = InstallViewer(false);
  ASSERT_TRUE(RealInputAvailable());
  ASSERT_TRUE(PointAtVideoWindow(*viewer));  // keys go to the window under the pointer
  HostNotifications();
  platform_test::ConsoleCaptureBegin();
  TapKey("Escape");
  // ALT stays down around the F4 tap, which makes the key arrive as WM_SYSKEYDOWN with ALT held;
  // the table's F4 row without ALT notifies nobody.
  PressKey("Alt_L", true);
  TapKey("F4");
  PressKey("Alt_L", false);
  std::vector<std::tuple<UINT, WPARAM>> posted;
  WaitUntil(
      [&] {
        // Each call takes away what it returns, so the messages are gathered over the polls. After
        // a timeout, the comparison below fails and shows what did arrive.
        for (const auto& r : HostNotifications()) posted.emplace_back(r.message, r.wParam);
        return posted.size() >= 2;
      },
      std::chrono::seconds(10));
  const auto console = platform_test::ConsoleCaptureEnd();
  // lParam is left out because a real key press fills it with details such as the scan code.
  const std::vector<std::tuple<UINT, WPARAM>> expected = {{WM_KEYDOWN, VK_ESCAPE},
                                                          {WM_SYSKEYDOWN, VK_F4}};
  EXPECT_EQ(posted, expected);
  EXPECT_TRUE(
      HasLine(console, FOREGROUND_RED, "WM_SYSKEYDOWN ALT+F4 Pressed - Sending to Parent\n"));
  // The pair is searched for rather than compared as a list, since pointer and ALT events may lie
  // among them.
  bool keyDown = false, charInput = false;
  for (const Event& e : viewer->TakeEvents()) {
    keyDown |= e == Event{KeyEvent_KeyDown, 0, 0, VK_ESCAPE};
    charInput |= e == Event{KeyEvent_CharInput, 0, 0, VK_ESCAPE};
  }
  EXPECT_TRUE(keyDown && charInput) << "the viewer saw the key and its character";
  EXPECT_TRUE(IsWindow(video_)) << "ALT+F4 does not close the video window";
}

int ThreadCount() { return SettledThreadCount(); }

TEST_F(HostedVideoWindow, TwoCreatesMakeTwoWindowsOnTwoThreadsThatEndWithTheHost) {
  // The fixture has already made the first video window, so its thread is part of this count.
  const int before = ThreadCount();
  HWND second = kvWindowCreate();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, video_);
  EXPECT_EQ(GetParent(second), video_)
      << "the search takes the last descendant of the foreground window: the first video window";
  EXPECT_NE(GetWindowThreadProcessId(second, nullptr), GetWindowThreadProcessId(video_, nullptr));
  EXPECT_EQ(ThreadCount(), before + 1);
  // Destroying the host destroys both video windows, and each one's thread then ends.
  host_.reset();
  EXPECT_FALSE(IsWindow(video_));
  EXPECT_FALSE(IsWindow(second));
  // With 10 threads before, the second window makes 11 and the end of both video threads leaves 9;
  // the bound of 8 also needs the host's own thread to end.
  EXPECT_TRUE(WaitUntil([&] { return ThreadCount() <= before - 2; }, std::chrono::seconds(10)))
      << ThreadCount() << " threads, " << before << " before";
}

TEST_F(HostedVideoWindow, AWindowArrivingAfterTheCreatorGaveUpIsDestroyedByItsThread) {
  const int before = ThreadCount();
  // While the test holds the X display the window thread cannot make its window, so the
  // creator gives up first.
  HWND got;
  {
    // The hold lasts to the end of this block, past the creator's 200 ms limit. Releasing it lets
    // the window thread go on and make its window when nobody waits for it any more.
    DisplayHold hold;
    got = CreateVideoWindowWithin(std::chrono::milliseconds(200), false);
  }
  EXPECT_EQ(got, nullptr);
  // The count must come back to where it started; a late window that kept its message loop running
  // would hold it one higher.
  EXPECT_TRUE(WaitUntil([&] { return ThreadCount() <= before; }, std::chrono::seconds(10)))
      << "the late window's thread ended";
  int videoWindows = 0;
  // With a null parent this walks the top-level windows. The callback captures nothing, so the
  // counter's address travels in the LPARAM.
  EnumChildWindows(
      nullptr,
      [](HWND h, LPARAM count) {
        // Video windows are recognised by their procedure. The parent test leaves out the
        // fixture's own window, which sits inside the host child.
        if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(h, GWLP_WNDPROC)) == VideoWndProc &&
            GetParent(h) == nullptr)
          ++*reinterpret_cast<int*>(count);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&videoWindows));
  EXPECT_EQ(videoWindows, 0) << "no hidden top-level video window was left behind";
}

}  // namespace
}  // namespace real_input
