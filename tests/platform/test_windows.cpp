// Windows, classes, the window tree, visibility, geometry, painting and the message queues.
#include <atomic>
#include <vector>

#include "window_fixture.h"

namespace platform_tests {
namespace {

TEST(Windows, CreationAndDestructionSendTheirMessagesInOrder) {
  REQUIRE_DISPLAY();
  WNDCLASSW again{};
  again.lpfnWndProc = RecordingProc;
  // The name belongs to a class that is registered already, so the attempt below is the second
  // one.
  again.lpszClassName = RecordingClass();
  EXPECT_EQ(RegisterClassW(&again), 0) << "a second registration of a name fails";

  MessageLog log;
  std::vector<LPVOID> params;
  // Both creation messages point to a CREATESTRUCTW. The handler notes the last argument of
  // CreateWindowExW from each and returns false, so the message is still handled as usual.
  log.SetHandler([&](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT*) {
    if (msg == WM_NCCREATE || msg == WM_CREATE)
      params.push_back(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    return false;
  });
  HWND parent = CreateWindowExW(0, RecordingClass(), u"p", WS_OVERLAPPED, 10, 10, 200, 100, nullptr,
                                nullptr, GetModuleHandleW(nullptr), &log);
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(log.Sequence({WM_NCCREATE, WM_CREATE}), (std::vector<UINT>{WM_NCCREATE, WM_CREATE}))
      << "both are sent before CreateWindowExW returns";
  EXPECT_EQ(params, (std::vector<LPVOID>{&log, &log}));

  MessageLog child_log;
  HWND child = CreateWindowExW(0, RecordingClass(), u"c", WS_CHILD | WS_VISIBLE, 5, 5, 50, 40,
                               parent, nullptr, GetModuleHandleW(nullptr), &child_log);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(GetParent(child), parent);
  // No waiting is needed: the child belongs to this thread and its size message is sent before
  // creation returns.
  auto sizes = child_log.Only({WM_SIZE});
  ASSERT_EQ(sizes.size(), 1u) << "a child learns its size at creation";
  EXPECT_EQ(sizes[0].lParam, MAKELPARAM(50, 40));

  // A grandchild made on another thread is destroyed with the tree, on its own thread.
  PumpThread other;
  MessageLog grandchild_log;
  HWND grandchild = other.Create(&grandchild_log, WS_CHILD, 0, 0, 10, 10, child);
  ASSERT_NE(grandchild, nullptr);

  std::vector<std::pair<HWND, UINT>> order;
  // The handlers run on two threads, this one and the grandchild's, and append to the same list.
  std::mutex order_mutex;
  auto track = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg == WM_DESTROY || msg == WM_NCDESTROY) {
      std::lock_guard<std::mutex> lock(order_mutex);
      order.emplace_back(h, msg);
    }
    return false;
  };
  // Replaces the handler that collected the creation arguments; from here on the three windows
  // report to one list.
  log.SetHandler(track);
  child_log.SetHandler(track);
  grandchild_log.SetHandler(track);

  PumpThread stranger;
  // Starts as TRUE so that the check below passes only if the call ran and was refused.
  BOOL from_other_thread = TRUE;
  stranger.Run([&] { from_other_thread = DestroyWindow(parent); });
  EXPECT_FALSE(from_other_thread) << "only the owning thread destroys a window";

  ASSERT_TRUE(DestroyWindow(parent));
  // WM_DESTROY goes from the parent down, WM_NCDESTROY from the deepest window up. The list is
  // complete and read without the lock because DestroyWindow returns only after the whole tree,
  // including the other thread's window, has been told.
  EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{{parent, WM_DESTROY},
                                                       {child, WM_DESTROY},
                                                       {grandchild, WM_DESTROY},
                                                       {grandchild, WM_NCDESTROY},
                                                       {child, WM_NCDESTROY},
                                                       {parent, WM_NCDESTROY}}));
  auto gone = grandchild_log.Only({WM_DESTROY, WM_NCDESTROY});
  ASSERT_EQ(gone.size(), 2u);
  EXPECT_EQ(gone[0].thread, other.id);
  EXPECT_EQ(gone[1].thread, other.id);
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(IsWindow(grandchild));
  EXPECT_FALSE(DestroyWindow(parent));
}

// Serves as a procedure distinct from RecordingProc, so that a window's procedure tells which
// registration of the class it came from.
LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A class goes only once no window of it is left; its name may then be registered again, and
// the new windows run the new procedure.
TEST(Windows, AClassIsUnregisteredOnlyWithoutWindowsAndItsNameCanBeTakenAgain) {
  REQUIRE_DISPLAY();
  const WCHAR* name = u"platform_test_unregistered";
  WNDCLASSW wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = name;
  ASSERT_NE(RegisterClassW(&wc), 0);
  MessageLog log;
  // Called three times: with the class registered, after it is gone, and after its name is taken
  // again.
  const auto create = [&] {
    return CreateWindowExW(0, name, u"w", WS_OVERLAPPED, 0, 0, 20, 20, nullptr, nullptr,
                           GetModuleHandleW(nullptr), &log);
  };
  HWND first = create();
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(UnregisterClassW(name, nullptr)) << "refused while a window of it exists";
  ASSERT_TRUE(DestroyWindow(first));
  EXPECT_TRUE(UnregisterClassW(name, nullptr));
  EXPECT_FALSE(UnregisterClassW(name, nullptr)) << "unknown by now";
  EXPECT_EQ(create(), nullptr) << "no window of a class that is gone";

  // Only the procedure changes; the name stays the same, so a leftover of the old class would show
  // up in the comparison below.
  wc.lpfnWndProc = PlainProc;
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND second = create();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(second, GWLP_WNDPROC)), PlainProc);
  DestroyWindow(second);
  // Leaves the name free again, so the test can run more than once in a process.
  EXPECT_TRUE(UnregisterClassW(name, nullptr));
}

TEST(Windows, ReparentingAcrossThreadsKeepsTheTreeAndTheXParents) {
  REQUIRE_DISPLAY();
  MessageLog log;
  // The tree under p1 is c1 with its child g1, then c2, then c3. The last one and the separate
  // top-level window p2 belong to another thread.
  HWND p1 = CreateWindowExW(0, RecordingClass(), u"p1", WS_OVERLAPPED, 0, 0, 300, 300, nullptr,
                            nullptr, nullptr, &log);
  HWND c1 = CreateWindowExW(0, RecordingClass(), u"c1", WS_CHILD, 0, 0, 50, 50, p1, nullptr,
                            nullptr, &log);
  HWND c2 = CreateWindowExW(0, RecordingClass(), u"c2", WS_CHILD, 60, 0, 50, 50, p1, nullptr,
                            nullptr, &log);
  HWND g1 = CreateWindowExW(0, RecordingClass(), u"g1", WS_CHILD, 0, 0, 10, 10, c1, nullptr,
                            nullptr, &log);
  PumpThread other;
  MessageLog other_log;
  HWND c3 = other.Create(&other_log, WS_CHILD, 120, 0, 50, 50, p1);
  HWND p2 = other.Create(&other_log, WS_OVERLAPPED, 400, 0, 200, 200);
  ASSERT_TRUE(p1 && c1 && c2 && g1 && c3 && p2);

  // Collects what EnumChildWindows visits. The callback has no captures, as it must convert to a
  // plain function pointer, so the list travels through the LPARAM.
  auto children = [](HWND parent) {
    std::vector<HWND> out;
    EnumChildWindows(
        parent,
        [](HWND h, LPARAM lp) {
          reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&out));
    return out;
  };
  // The walk covers all descendants, not just direct children: g1 comes right after its parent c1
  // and before c2.
  EXPECT_EQ(children(p1), (std::vector<HWND>{c1, g1, c2, c3})) << "depth first, in creation order";

  // Moved under a window of another thread: the X window moves too.
  EXPECT_EQ(SetParent(c2, p2), p1);
  // SetParent returned the old parent, p1; the new one has to be asked for.
  EXPECT_EQ(GetParent(c2), p2);
  EXPECT_EQ(children(p1), (std::vector<HWND>{c1, g1, c3}));
  EXPECT_EQ(children(p2), (std::vector<HWND>{c2}));
  auto* dpy = static_cast<Display*>(platform_test::XDisplayOfProcess());
  ::Window root, xparent, *kids = nullptr;
  unsigned n = 0;
  // Asks the X server itself, as the window tree kept for GetParent could be right while the X
  // windows were not moved.
  ASSERT_TRUE(XQueryTree(dpy, platform_test::XWindowOf(c2), &root, &xparent, &kids, &n));
  // Xlib allocates the list of children even though only the parent is of interest, and the caller
  // frees it.
  if (kids) XFree(kids);
  EXPECT_EQ(xparent, platform_test::XWindowOf(p2));

  // Moved back to the top level, and no window becomes its own descendant.
  EXPECT_EQ(SetParent(c1, nullptr), p1);
  EXPECT_EQ(GetParent(c1), nullptr);
  // g1 is a child of c1, so this would close a loop in the tree.
  EXPECT_EQ(SetParent(c1, g1), nullptr);
  // c1 was at the top level already, so a null result alone would look like a successful move;
  // this shows that nothing changed.
  EXPECT_EQ(GetParent(c1), nullptr);

  // The stop callback ends the walk.
  int visited = 0;
  EnumChildWindows(
      p1,
      [](HWND, LPARAM lp) {
        ++*reinterpret_cast<int*>(lp);
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&visited));
  EXPECT_EQ(visited, 1);

  // p2 belongs to the other thread and has to be destroyed there.
  other.Run([&] { DestroyWindow(p2); });
  EXPECT_FALSE(IsWindow(c2)) << "a child goes with its new parent";
  // c1 is a top-level window by now and would not go with p1, so it is destroyed separately.
  DestroyWindow(c1);
  DestroyWindow(p1);
  // c3 never changed parents, so it goes with p1 although another thread made it.
  EXPECT_FALSE(IsWindow(c3));
}

TEST(Windows, VisibilityGeometryAndWindowWords) {
  REQUIRE_DISPLAY();
  WindowThread a(20, 20, 120, 90);
  MessageLog& log = a.log;
  ASSERT_TRUE(log.WaitForMessage(WM_SIZE));
  EXPECT_EQ(log.Only({WM_SIZE})[0].lParam, MAKELPARAM(120, 90))
      << "an overlapped window learns its size when shown";
  EXPECT_TRUE(IsWindowVisible(a.hwnd));
  EXPECT_EQ(GetForegroundWindow(), a.hwnd);

  // Showing returns the previous visibility.
  EXPECT_TRUE(ShowWindow(a.hwnd, SW_SHOW));
  // The results follow the state before each call: visible before this hide, hidden before the
  // second hide, and still hidden before the show that ends the series.
  EXPECT_TRUE(ShowWindow(a.hwnd, SW_HIDE));
  EXPECT_FALSE(ShowWindow(a.hwnd, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(a.hwnd));
  EXPECT_FALSE(ShowWindow(a.hwnd, SW_SHOW));

  // A resize from another thread is reported synchronously, on the window's thread.
  log.Clear();
  // The width of 65535 is the largest a word holds; taken as signed it would read as -1.
  ASSERT_TRUE(SetWindowPos(a.hwnd, nullptr, 30, 40, 65535, 300, SWP_NOACTIVATE | SWP_NOZORDER));
  // Read without waiting: the resize sends WM_SIZE to the window's thread and returns after it was
  // handled.
  auto sizes = log.Only({WM_SIZE});
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(LOWORD(sizes[0].lParam), 65535) << "the words are unsigned";
  EXPECT_EQ(HIWORD(sizes[0].lParam), 300);
  EXPECT_EQ(sizes[0].thread, a.id);
  RECT rc;
  ASSERT_TRUE(GetClientRect(a.hwnd, &rc));
  EXPECT_EQ(rc.right, 65535);
  EXPECT_EQ(rc.bottom, 300);
  // SWP_NOSIZE makes the zero width and height count for nothing.
  ASSERT_TRUE(SetWindowPos(a.hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
  EXPECT_EQ(log.Only({WM_SIZE}).size(), 1u) << "a move alone sends no WM_SIZE";

  // Resized from outside (another X client, as a window manager would): WM_SIZE follows.
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  // Goes through a connection of its own, so the change reaches the window's side only as an event
  // from the server.
  XResizeWindow(other, platform_test::XWindowOf(a.hwnd), 90, 70);
  // Waits until the server has carried out the request before the connection is closed.
  XSync(other, False);
  XCloseDisplay(other);
  // This change arrives asynchronously, hence the wait. The count is 2 because the log still holds
  // the resize to 65535 x 300.
  ASSERT_TRUE(log.WaitFor([](const std::vector<Received>& l) {
    return !l.empty() && MessageLog::Count(l, WM_SIZE) == 2;
  }));
  EXPECT_EQ(log.Only({WM_SIZE})[1].lParam, MAKELPARAM(90, 70));
  EXPECT_EQ(log.Only({WM_SIZE})[1].thread, a.id);
  ASSERT_TRUE(GetClientRect(a.hwnd, &rc));
  EXPECT_EQ(rc.right, 90);
  EXPECT_EQ(rc.bottom, 70);

  // The style is bookkeeping, with the visibility bit kept by ShowWindow.
  const LONG_PTR style = GetWindowLongPtrW(a.hwnd, GWL_STYLE);
  EXPECT_TRUE(style & WS_VISIBLE);
  // Drops the caption and frame bits and adds one; WS_VISIBLE is carried over in `style`, so the
  // window still counts as shown.
  SetWindowLongPtrW(a.hwnd, GWL_STYLE, (style & ~(WS_CAPTION | WS_THICKFRAME)) | WS_CLIPCHILDREN);
  EXPECT_EQ(GetWindowLongPtrW(a.hwnd, GWL_STYLE),
            (style & ~(WS_CAPTION | WS_THICKFRAME)) | WS_CLIPCHILDREN);
  // The old value is returned, and it is the log's address: the window keeps its log there. The
  // same pointer is written back so that recording goes on.
  EXPECT_EQ(SetWindowLongPtrW(a.hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&log)),
            reinterpret_cast<LONG_PTR>(&log));

  // The most recently activated window is the foreground one; a no-activate show is not.
  WindowThread b(200, 20, 50, 50);
  // b was shown last, so it has taken the foreground from a.
  EXPECT_EQ(GetForegroundWindow(), b.hwnd);
  ShowWindow(a.hwnd, SW_HIDE);
  // Shows a again without activating it, which must leave b in front.
  ShowWindow(a.hwnd, SW_SHOWNA);
  EXPECT_EQ(GetForegroundWindow(), b.hwnd);
  b.pump.Run([&] { DestroyWindow(b.hwnd); });
  // With b gone the foreground falls back to a, the window that is left.
  EXPECT_EQ(GetForegroundWindow(), a.hwnd);

  EXPECT_FALSE(ShowWindow(nullptr, SW_SHOW));
  // An arbitrary number that is no window's handle must be refused like null.
  EXPECT_FALSE(SetWindowPos(reinterpret_cast<HWND>(0x1234), nullptr, 0, 0, 1, 1, 0));
  EXPECT_EQ(GetWindowLongPtrW(nullptr, GWL_STYLE), 0);
}

TEST(Windows, ExposurePaintsOnceWithTheWindowBrush) {
  REQUIRE_DISPLAY();
  MessageLog log;
  // Set on the pump's thread and read on the test's, hence atomic.
  std::atomic<bool> validated{false};
  log.SetHandler([&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT* result) {
    if (msg != WM_PAINT) return false;
    PAINTSTRUCT ps;
    // Takes the window's pending paint off the books and has the background erased first. Without
    // it the window would stay invalid and WM_PAINT would keep coming.
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    // A system colour can stand in for a brush as its index plus one; the one keeps index 0 from
    // looking like a null brush.
    FillRect(dc, &rc, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    EndPaint(hwnd, &ps);
    MSG m;
    // Looks for another paint without removing it. The flag is only ever set, so one paint that
    // leaves nothing behind is enough.
    if (!PeekMessageW(&m, hwnd, WM_PAINT, WM_PAINT, PM_NOREMOVE)) validated = true;
    *result = 0;
    return true;
  });
  // Declared after the log and the flag, so its thread ends before what the handler uses is
  // destroyed.
  PumpThread pump;
  HWND h = pump.Create(&log, WS_OVERLAPPED, 600, 300, 80, 60);
  pump.Run([&] { ShowWindow(h, SW_SHOW); });
  ASSERT_TRUE(log.WaitForMessage(WM_PAINT));
  ASSERT_TRUE(log.WaitForMessage(WM_ERASEBKGND)) << "BeginPaint erases first";
  // An exposure that arrives during a paint asks for one more; without validation every paint
  // would leave one behind.
  for (int tries = 0; tries < 1000 && !validated; ++tries) Sleep(10);
  EXPECT_TRUE(validated) << "BeginPaint validates: no WM_PAINT is left after EndPaint";
  // Run returns after the pump's thread got round to the empty task, which it cannot do in the
  // middle of a paint.
  pump.Run([] {});  // the paint handlers have finished
  auto* dpy = static_cast<Display*>(platform_test::XDisplayOfProcess());
  // The middle of the 80 x 60 window, where the fill must have left the white of COLOR_WINDOW.
  XImage* img = XGetImage(dpy, platform_test::XWindowOf(h), 40, 30, 1, 1, AllPlanes, ZPixmap);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(XGetPixel(img, 0, 0) & 0xFFFFFF, 0xFFFFFFu);
  XDestroyImage(img);
  EXPECT_EQ(FillRect(GetDC(h), nullptr, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)), 0);
  // Loading a system cursor twice gives the same shared handle.
  EXPECT_EQ(LoadCursorW(nullptr, IDC_ARROW), LoadCursorW(nullptr, IDC_ARROW));
  EXPECT_NE(LoadCursorW(nullptr, IDC_ARROW), nullptr);
  pump.Run([&] { DestroyWindow(h); });
}

TEST(Windows, AShowRacingTheDestructionLeavesNoDeadForegroundWindow) {
  REQUIRE_DISPLAY();
  MessageLog log;
  HWND h = CreateWindowExW(0, RecordingClass(), u"racing", WS_OVERLAPPED, 300, 20, 40, 40, nullptr,
                           nullptr, nullptr, &log);
  ASSERT_NE(h, nullptr);
  // Shown from another thread: the first show sends WM_SIZE here and waits for it, and this
  // thread destroys the window before it answers.
  std::thread shower([h] { ShowWindow(h, SW_SHOW); });
  // Returns once the other thread's message is waiting for this one, so the destruction falls in
  // the middle of the show.
  ASSERT_TRUE(platform_test::WaitForSentMessage(10000));
  ASSERT_TRUE(DestroyWindow(h));
  MSG m;
  // A thread handles messages sent to it when it looks at its queue. The shower is held up until
  // then, so this must come before the join.
  PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);  // answers the send
  shower.join();
  // The show goes on after its window has died and must not make that window the foreground one.
  EXPECT_NE(GetForegroundWindow(), h);
  EXPECT_TRUE(GetForegroundWindow() == nullptr || IsWindow(GetForegroundWindow()));
}

TEST(Queues, PostAndSendAcrossThreads) {
  REQUIRE_DISPLAY();
  WindowThread a(700, 20, 60, 60);
  // Mixes both parameters into the result, so a swapped or lost one shows: 4 and 2 give 4002.
  a.log.SetHandler([](HWND, UINT msg, WPARAM w, LPARAM l, LRESULT* result) {
    if (msg != WM_APP + 1) return false;
    *result = static_cast<LRESULT>(w) * 1000 + l;
    return true;
  });
  ASSERT_TRUE(PostMessageW(a.hwnd, WM_APP + 2, 7, 8));
  ASSERT_TRUE(a.log.WaitForMessage(WM_APP + 2));
  auto posted = a.log.Only({WM_APP + 2});
  EXPECT_EQ(posted[0].thread, a.id);
  EXPECT_EQ(posted[0].wParam, 7u);
  EXPECT_EQ(posted[0].lParam, 8);

  // A send waits for the owner, which handles it inside its GetMessageW.
  EXPECT_EQ(SendMessageW(a.hwnd, WM_APP + 1, 4, 2), 4002);
  EXPECT_EQ(a.log.Only({WM_APP + 1})[0].thread, a.id);

  // A send to the calling thread's own window calls the procedure directly.
  MessageLog mine;
  // Takes the handler now; replacing the one in a.log further down does not change what `own`
  // answers.
  mine.SetHandler(a.log.GetHandler());
  HWND own = CreateWindowExW(0, RecordingClass(), u"own", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                             nullptr, nullptr, &mine);
  EXPECT_EQ(SendMessageW(own, WM_APP + 1, 1, 1), 1001);
  EXPECT_EQ(mine.Only({WM_APP + 1})[0].thread, std::this_thread::get_id());

  // While one thread waits on a send, what is sent back to it is handled: no deadlock.
  a.log.SetHandler([own](HWND, UINT msg, WPARAM w, LPARAM, LRESULT* result) {
    if (msg != WM_APP + 3) return false;
    *result = SendMessageW(own, WM_APP + 1, w, 5) + 1;
    return true;
  });
  // The other thread handles this by sending 2 and 5 back to `own`, which answers 2005 while this
  // thread is still waiting; one more makes 2006.
  EXPECT_EQ(SendMessageW(a.hwnd, WM_APP + 3, 2, 0), 2006);

  // Thread messages and the quit request, on a fresh thread.
  std::thread([] {
    // A null window posts to the calling thread's own queue. The thread is new, so nothing else is
    // in it.
    ASSERT_TRUE(PostMessageW(nullptr, WM_APP + 9, 1, 2));
    PostQuitMessage(3);
    MSG m;
    // The quit was requested already, yet the posted message is returned first.
    ASSERT_EQ(GetMessageW(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_APP + 9)) << "posted messages come before the quit";
    EXPECT_EQ(m.hwnd, nullptr);
    // FALSE is what ends a message loop; the exit code 3 arrives in wParam.
    EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), FALSE);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(m.wParam, 3u);

    // A window filter waits past what it skips, and leaves it queued.
    MessageLog log;
    HWND h = CreateWindowExW(0, RecordingClass(), u"f", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                             nullptr, nullptr, &log);
    // Queued first and belonging to no window, so the filtered GetMessageW below has to pass over
    // it.
    ASSERT_TRUE(PostMessageW(nullptr, WM_APP + 10, 0, 0));
    // Posted from another thread, so the filtered call may already be waiting when it comes.
    std::thread later([h] { PostMessageW(h, WM_APP + 11, 0, 0); });
    ASSERT_EQ(GetMessageW(&m, h, 0, 0), TRUE);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_APP + 11));
    later.join();
    // The message passed over earlier is still in the queue and comes out once the filter is gone.
    EXPECT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_APP + 10));
    DestroyWindow(h);
  }).join();

  // Refusals for dead handles.
  MSG m;
  DestroyWindow(own);
  EXPECT_FALSE(PostMessageW(own, WM_APP, 0, 0));
  EXPECT_EQ(SendMessageW(own, WM_APP + 1, 1, 1), 0);
  // An invalid window gives -1, neither TRUE nor FALSE, so a loop that only tests for nonzero
  // would not stop on it.
  EXPECT_EQ(GetMessageW(&m, own, 0, 0), -1);
}

TEST(Queues, SendToAThreadThatEndsReturnsZero) {
  REQUIRE_DISPLAY();
  // Held by pointer so that the test can end the thread early and still use the handle and the
  // log.
  auto pump = std::make_unique<PumpThread>();
  MessageLog log;
  log.SetHandler([&](HWND, UINT msg, WPARAM, LPARAM, LRESULT*) {
    // The handler runs on the pump's thread, so the quit request goes to that thread's queue.
    if (msg == WM_APP + 5) PostQuitMessage(0);  // the thread leaves its loop and ends
    return false;
  });
  HWND h = pump->Create(&log, WS_OVERLAPPED, 0, 0, 10, 10);
  ASSERT_NE(h, nullptr);
  PostMessageW(h, WM_APP + 5, 0, 0);
  pump.reset();  // joins: the thread ended with its window still there
  EXPECT_FALSE(IsWindow(h)) << "a thread's windows end with it";
  // Nobody is left to answer, so the send has to return 0 at once; waiting would never end.
  EXPECT_EQ(SendMessageW(h, WM_APP, 0, 0), 0);
}

}  // namespace
}  // namespace platform_tests
