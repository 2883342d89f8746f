// Popup menus: the modal loop, the items it shows, choosing and cancelling.
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <memory>

#include "window_fixture.h"

namespace platform_tests {
namespace {

constexpr UINT kClosed = WM_APP + 7;  // posted to the owner once TrackPopupMenu returned

HMENU QualityMenu() {
  HMENU m = CreatePopupMenu();
  AppendMenuW(m, MF_STRING | MF_CHECKED, 1001, u"\uC800\uD654\uC9C8");  // low quality
  AppendMenuW(m, MF_STRING, 1003, u"\uACE0\uD654\uC9C8");               // high quality
  AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(m, MF_STRING, 2000, u"\uB2EB\uAE30");  // close
  return m;
}

// Runs the menu on `on`'s thread; the owner gets kClosed with TrackPopupMenu's result after it.
void OpenMenu(PumpThread& on, HWND owner, UINT flags, int x, int y) {
  on.Start([=] {
    HMENU m = QualityMenu();
    const BOOL shown = TrackPopupMenu(m, flags, x, y, 0, owner, nullptr);
    DestroyMenu(m);
    PostMessageW(owner, kClosed, static_cast<WPARAM>(shown), 0);
  });
}

std::vector<UINT> Commands(MessageLog& log) {
  std::vector<UINT> out;
  for (const Received& r : log.Only({WM_COMMAND})) out.push_back(LOWORD(r.wParam));
  return out;
}

// Dark pixels of a screen rectangle, row-major, as a bit pattern.
std::vector<bool> DarkPixels(Display* dpy, const RECT& r) {
  std::vector<bool> out;
  XImage* img =
      XGetImage(dpy, DefaultRootWindow(dpy), r.left, r.top, static_cast<unsigned>(r.right - r.left),
                static_cast<unsigned>(r.bottom - r.top), AllPlanes, ZPixmap);
  if (img == nullptr) return out;
  for (int y = 0; y < r.bottom - r.top; ++y) {
    for (int x = 0; x < r.right - r.left; ++x) {
      const unsigned long p = XGetPixel(img, x, y);
      out.push_back(((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60);
    }
  }
  XDestroyImage(img);
  return out;
}

class PopupMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DISPLAY();
    owner_ = std::make_unique<WindowThread>(900, 600, 100, 100);
    ASSERT_TRUE(owner_->WaitMapped());
    menu_thread_ = std::make_unique<PumpThread>();
  }
  void TearDown() override {
    platform_test::CancelMenu();
    platform_test::WaitForMenuClosed(10000);
  }
  MessageLog& owner_log() { return owner_->log; }

  std::unique_ptr<WindowThread> owner_;
  std::unique_ptr<PumpThread> menu_thread_;
};

TEST_F(PopupMenu, ChosenThroughTheSeamPostsTheCommandToTheOwnersThread) {
  // A window of the menu's thread keeps receiving its messages during the modal loop.
  MessageLog side_log;
  side_log.SetHandler([](HWND, UINT msg, WPARAM w, LPARAM, LRESULT* result) {
    if (msg != WM_APP + 1) return false;
    *result = static_cast<LRESULT>(w) + 1;
    return true;
  });
  HWND side = menu_thread_->Create(&side_log, WS_OVERLAPPED, 0, 0, 10, 10);

  OpenMenu(*menu_thread_, owner_->hwnd, TPM_RIGHTBUTTON, 200, 200);
  ASSERT_TRUE(platform_test::WaitForMenuOpen(10000));
  const auto items = platform_test::OpenMenuItems();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].text, u"\uC800\uD654\uC9C8");
  EXPECT_EQ(items[0].id, 1001u);
  EXPECT_TRUE(items[0].checked);
  EXPECT_EQ(items[1].id, 1003u);
  EXPECT_FALSE(items[1].checked);
  EXPECT_TRUE(items[2].separator);
  EXPECT_EQ(items[3].text, u"\uB2EB\uAE30");

  PostMessageW(side, WM_APP + 2, 0, 0);
  ASSERT_TRUE(side_log.WaitForMessage(WM_APP + 2))
      << "posted messages are dispatched by the menu loop";
  EXPECT_EQ(SendMessageW(side, WM_APP + 1, 41, 0), 42)
      << "sent messages are handled by the menu loop";
  EXPECT_FALSE(platform_test::OpenMenuItems().empty()) << "the menu is still open";

  EXPECT_FALSE(platform_test::ChooseMenuItem(0)) << "a separator is not an item";
  EXPECT_FALSE(platform_test::ChooseMenuItem(1234));
  ASSERT_TRUE(platform_test::ChooseMenuItem(1003));
  ASSERT_TRUE(owner_log().WaitForMessage(kClosed));
  EXPECT_EQ(Commands(owner_log()), (std::vector<UINT>{1003}));
  EXPECT_EQ(owner_log().Only({WM_COMMAND})[0].thread, owner_->id);
  EXPECT_EQ(owner_log().Only({kClosed})[0].wParam, static_cast<WPARAM>(TRUE));
  EXPECT_TRUE(platform_test::OpenMenuItems().empty());
  menu_thread_->Run([&] { DestroyWindow(side); });
}

TEST_F(PopupMenu, WithReturnCmdTheChoiceIsReturnedAndNothingIsPosted) {
  OpenMenu(*menu_thread_, owner_->hwnd, TPM_RIGHTBUTTON | TPM_RETURNCMD, 200, 200);
  ASSERT_TRUE(platform_test::WaitForMenuOpen(10000));
  ASSERT_TRUE(platform_test::ChooseMenuItem(2000));
  ASSERT_TRUE(owner_log().WaitForMessage(kClosed));
  EXPECT_EQ(owner_log().Only({kClosed})[0].wParam, 2000u) << "the chosen item's identifier";

  OpenMenu(*menu_thread_, owner_->hwnd, TPM_RETURNCMD, 200, 200);
  ASSERT_TRUE(platform_test::WaitForMenuOpen(10000));
  ASSERT_TRUE(platform_test::CancelMenu());
  ASSERT_TRUE(owner_log().WaitForMessage(kClosed, 2));
  EXPECT_EQ(owner_log().Only({kClosed})[1].wParam, 0u) << "a cancelled menu returns 0";
  EXPECT_TRUE(Commands(owner_log()).empty()) << "no WM_COMMAND is posted";
}

TEST_F(PopupMenu, DrawsItsHangulItemsCheckMarkAndSeparator) {
  OpenMenu(*menu_thread_, owner_->hwnd, 0, 300, 250);
  ASSERT_TRUE(platform_test::WaitForMenuOpen(10000));
  RECT rows[4];
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(platform_test::OpenMenuItemRect(i, &rows[i]));
  EXPECT_EQ(rows[0].left, 301) << "placed at the point, inside its 1-pixel border";
  XTestInput screen;
  // Painting happens on the menu's thread: wait until the separator line is there (an
  // unpainted window shows the black root behind it).
  auto pixel = [&](int x, int y) {
    XImage* img =
        XGetImage(screen.dpy(), DefaultRootWindow(screen.dpy()), x, y, 1, 1, AllPlanes, ZPixmap);
    const unsigned long p = img ? XGetPixel(img, 0, 0) & 0xFFFFFF : 0;
    if (img) XDestroyImage(img);
    return p;
  };
  const int sep_x = rows[2].left + 10, sep_y = (rows[2].top + rows[2].bottom) / 2;
  for (int tries = 0; tries < 1000 && pixel(sep_x, sep_y) != 0xC8C8C8; ++tries) Sleep(10);
  ASSERT_EQ(pixel(sep_x, sep_y), 0xC8C8C8u) << "the separator line";
  EXPECT_EQ(pixel(rows[1].right - 2, rows[1].top + 2), 0xF2F2F2u) << "the menu's background";
  const std::vector<bool> low = DarkPixels(screen.dpy(), rows[0]),
                          high = DarkPixels(screen.dpy(), rows[1]);
  const int width = rows[0].right - rows[0].left;
  auto region = [&](const std::vector<bool>& v, int x0, int x1) {
    int n = 0;
    for (size_t i = 0; i < v.size(); ++i) {
      const int x = static_cast<int>(i) % width;
      n += v[i] && x >= x0 && x < x1;
    }
    return n;
  };
  EXPECT_GT(region(low, 0, 26), 5) << "the checked item has its check mark";
  EXPECT_EQ(region(high, 0, 26), 0) << "the unchecked one has none";
  EXPECT_GT(region(low, 26, width), 60) << "text is drawn";
  EXPECT_GT(region(high, 26, width), 60);
  // Real glyphs, not boxes for missing ones: the two texts differ in their first syllable.
  EXPECT_NE(low, high);
  ASSERT_TRUE(platform_test::CancelMenu());
  ASSERT_TRUE(owner_log().WaitForMessage(kClosed));
  EXPECT_TRUE(Commands(owner_log()).empty());
}

TEST_F(PopupMenu, RealClicksChooseAndEscapeOrAClickOutsideCancel) {
  XTestInput input;
  ASSERT_TRUE(input.Available());
  auto center = [](const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };

  // Left click on the last item.
  OpenMenu(*menu_thread_, owner_->hwnd, 0, 300, 300);
  ASSERT_TRUE(platform_test::WaitForMenuOpen(10000));
  RECT r;
  ASSERT_TRUE(platform_test::OpenMenuItemRect(3, &r));
  input.MoveTo(center(r).x, center(r).y);
  input.Click(1);
  ASSERT_TRUE(owner_log().WaitForMessage(kClosed));
  EXPECT_EQ(Commands(owner_log()), (std::vector<UINT>{2000}));

  // With TPM_RIGHTBUTTON the right button chooses too.
  OpenMenu(*menu_thread_, owner_->hwnd, TPM_RIGHTBUTTON, 300, 300);
  ASSERT_TRUE(platform_test::WaitForMenuOpen(10000));
  ASSERT_TRUE(platform_test::OpenMenuItemRect(0, &r));
  input.MoveTo(center(r).x, center(r).y);
  input.Click(3);
  ASSERT_TRUE(owner_log().WaitForMessage(kClosed, 2));
  EXPECT_EQ(Commands(owner_log()), (std::vector<UINT>{2000, 1001}));

  // Escape cancels.
  OpenMenu(*menu_thread_, owner_->hwnd, 0, 300, 300);
  ASSERT_TRUE(platform_test::WaitForMenuOpen(10000));
  input.Tap(XK_Escape);
  ASSERT_TRUE(owner_log().WaitForMessage(kClosed, 3));
  EXPECT_EQ(Commands(owner_log()).size(), 2u);

  // A press outside the menu cancels.
  OpenMenu(*menu_thread_, owner_->hwnd, 0, 300, 300);
  ASSERT_TRUE(platform_test::WaitForMenuOpen(10000));
  input.MoveTo(50, 50);
  input.Click(1);
  ASSERT_TRUE(owner_log().WaitForMessage(kClosed, 4));
  EXPECT_EQ(Commands(owner_log()).size(), 2u);
  EXPECT_TRUE(IsWindow(owner_->hwnd));
}

TEST_F(PopupMenu, RunsOnAThreadWithoutWindowsOfItsOwn) {
  // As from a host thread that forwards a right click: the loop needs no window of its own.
  BOOL shown = FALSE;
  std::thread host([&] {
    HMENU m = QualityMenu();
    shown = TrackPopupMenu(m, TPM_RIGHTBUTTON, 100, 100, 0, owner_->hwnd, nullptr);
    DestroyMenu(m);
  });
  ASSERT_TRUE(platform_test::WaitForMenuOpen(10000));
  ASSERT_TRUE(platform_test::ChooseMenuItem(2000));
  host.join();
  EXPECT_TRUE(shown);
  ASSERT_TRUE(owner_log().WaitForMessage(WM_COMMAND));
  EXPECT_EQ(Commands(owner_log()), (std::vector<UINT>{2000}));
}

// As on Windows, WM_CANCELMODE sent to the menu's owner window ends the menu without a choice:
// the modal loop handles the sent message, on the owner's thread or on another one, and the
// owner's default handling ends it. The same message to another window leaves the menu open.
TEST_F(PopupMenu, CancelModeSentToTheOwnerEndsItsMenuWithoutAChoice) {
  MessageLog side_log;
  HWND side = menu_thread_->Create(&side_log, WS_OVERLAPPED, 0, 0, 10, 10);
  struct Row {
    const char* what;
    PumpThread* menu_thread;
    HWND other;       // a window that does not own the menu
    HWND marker;      // a window of the menu's thread: a message posted to it comes after
    MessageLog* log;  // any cancel of the menu posted before
  };
  WindowThread stranger(10, 10, 20, 20);
  const Row rows[] = {
      {"the menu on its owner's thread", &owner_->pump, stranger.hwnd, owner_->hwnd, &owner_log()},
      {"the menu on a thread of its own", menu_thread_.get(), side, side, &side_log},
  };
  constexpr UINT kMarker = WM_APP + 9;
  int closed = 0;
  for (const Row& row : rows) {
    OpenMenu(*row.menu_thread, owner_->hwnd, 0, 200, 200);
    ASSERT_TRUE(platform_test::WaitForMenuOpen(10000)) << row.what;
    EXPECT_EQ(SendMessageW(row.other, WM_CANCELMODE, 0, 0), 0) << row.what;
    const int markers = MessageLog::Count(row.log->Snapshot(), kMarker);
    PostMessageW(row.marker, kMarker, 0, 0);
    ASSERT_TRUE(row.log->WaitForMessage(kMarker, markers + 1)) << row.what;
    EXPECT_FALSE(platform_test::OpenMenuItems().empty()) << row.what << ": not the owner's";

    EXPECT_EQ(SendMessageW(owner_->hwnd, WM_CANCELMODE, 0, 0), 0) << row.what;
    ASSERT_TRUE(owner_log().WaitForMessage(kClosed, ++closed)) << row.what << ": it ended";
    EXPECT_EQ(owner_log().Only({kClosed}).back().wParam, static_cast<WPARAM>(TRUE)) << row.what;
    EXPECT_TRUE(platform_test::OpenMenuItems().empty()) << row.what;
  }
  EXPECT_EQ(closed, 2);
  EXPECT_TRUE(Commands(owner_log()).empty()) << "no choice was posted";
  menu_thread_->Run([&] { DestroyWindow(side); });
}

TEST(PopupMenuErrors, BadHandlesFail) {
  REQUIRE_DISPLAY();
  EXPECT_FALSE(AppendMenuW(nullptr, MF_STRING, 1, u"x"));
  HMENU m = CreatePopupMenu();
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(TrackPopupMenu(m, 0, 0, 0, 0, nullptr, nullptr)) << "no owner window";
  EXPECT_TRUE(DestroyMenu(m));
  EXPECT_FALSE(DestroyMenu(m));
}

}  // namespace
}  // namespace platform_tests
