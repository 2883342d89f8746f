// Popup menus: an override-redirect X window that grabs the pointer and keyboard, drawn with
// a Hangul font, and a modal loop on the calling thread that keeps dispatching its messages.
// A chosen item is posted as WM_COMMAND to the owner window, whichever thread owns it, or
// returned with TPM_RETURNCMD. WM_CANCELMODE sent to the owner ends the menu from any thread.
#include "menu.h"

#include <X11/Xft/Xft.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "window_registry.h"
#include "window_test_seam.h"
#include "x_display.h"

namespace plat {
namespace {

// Sizes in pixels. Layout builds the rows from them and Draw places frame and text by them, so a
// change here moves the drawing and the hit areas together.
constexpr int kRowHeight = 26;
constexpr int kSeparatorHeight = 9;
constexpr int kCheckArea = 28;
constexpr int kRightPad = 28;
constexpr int kMinWidth = 140;
constexpr int kBorder = 1;
// Private messages of the menu window (the seam's choices arrive through its queue).
constexpr UINT kMsgChoose = 0x01F0;
// Ends the menu without a choice; posted by EndMenusOf as well as by the seam.
constexpr UINT kMsgCancel = 0x01F1;

struct Item {
  std::u16string text;
  UINT id = 0;
  UINT flags = 0;
  bool Separator() const { return (flags & MF_SEPARATOR) != 0; }
  // Draw, Choose and MoveHot all ask this, so an item that is drawn grey can be neither
  // highlighted nor chosen.
  bool Selectable() const { return !Separator() && !(flags & (MF_GRAYED | MF_DISABLED)); }
};

struct Menu {
  std::vector<Item> items;
};

// The one mutex guards the map, the counter and the items of each Menu; a Menu has no lock of its
// own.
struct Menus {
  std::mutex mutex;
  std::unordered_map<HMENU, std::shared_ptr<Menu>> map;
  uintptr_t next = 0x30000;
};

// Allocated once and never deleted, so threads still running while the process exits can go on
// using it.
Menus& AllMenus() {
  static Menus* m = new Menus;
  return *m;
}

// One run of TrackPopupMenu, living on that call's stack. The items are a copy, so AppendMenuW or
// DestroyMenu on the menu does not disturb what is shown. Everything above hot is filled in before
// the session is listed in OpenMenus and stays unchanged while it is listed, which lets other
// threads read it under that lock.
struct Session {
  std::vector<Item> items;
  std::vector<RECT> rows;  // client rectangles of the items
  UINT flags = 0;
  HWND hwnd = nullptr;   // the menu's own window
  HWND owner = nullptr;  // the window it was opened for
  ::Window xwin = 0;
  RECT screen{};
  // Touched by the menu's thread only.
  int hot = -1;
  bool open = true;
  // Stays -1 when the menu ends without a choice.
  int chosen = -1;  // index of the chosen item
};

// The open menus, the most recent last, for the test seam.
struct OpenMenus {
  // Guards the list and the counter. The pointers lead into the stacks of other threads, so a
  // session may be used only while this is held.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Session*> sessions;
  int opened = 0;  // menus opened so far
};

OpenMenus& Open() {
  static OpenMenus* o = new OpenMenus;
  return *o;
}

std::mutex xft_mutex;  // Xft keeps process-wide caches

// Call with xft_mutex held. The font is opened once, on the first call; a null result is kept too,
// and the callers then leave out the text.
XftFont* MenuFont(const XDisplayInfo& x) {
  static XftFont* font = XftFontOpenName(x.dpy, x.screen, "NanumGothic:pixelsize=15");
  return font;
}

std::string Utf8Of(const std::u16string& s) {
  if (s.empty()) return {};
  // The first call only counts the bytes, the second writes them. Two Hangul syllables are two
  // UTF-16 units but six bytes, so n is 6.
  const int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

// Lays out the rows and returns the window size.
POINT Layout(const XDisplayInfo& x, Session& s) {
  int text_width = 0;
  {
    std::lock_guard<std::mutex> lock(xft_mutex);
    XftFont* font = MenuFont(x);
    for (const Item& it : s.items) {
      if (it.Separator() || font == nullptr) continue;
      const std::string u = Utf8Of(it.text);
      XGlyphInfo g{};
      XftTextExtentsUtf8(x.dpy, font, reinterpret_cast<const FcChar8*>(u.data()),
                         static_cast<int>(u.size()), &g);
      text_width = std::max(text_width, static_cast<int>(g.xOff));
    }
  }
  // A text 100 pixels wide gives 28 + 100 + 28 = 156; one of 60 gives 116 and is raised to 140.
  const int width = std::max(kMinWidth, kCheckArea + text_width + kRightPad);
  // An item, a separator and an item get the rows 1 to 27, 27 to 36 and 36 to 62, and the window
  // is 63 high.
  int y = kBorder;
  for (const Item& it : s.items) {
    const int h = it.Separator() ? kSeparatorHeight : kRowHeight;
    // Separators get a row as well, so that rows and items share one index.
    s.rows.push_back(RECT{kBorder, y, width - kBorder, y + h});
    y += h;
  }
  return POINT{width, y + kBorder};
}

// The index of the row under a client point, or -1 on the border and outside. Right and bottom
// edges are exclusive: with rows 1 to 27 and 27 to 36, y = 27 hits the second. Separators and grey
// items are returned too; the callers filter them.
int ItemAt(const Session& s, int x, int y) {
  for (size_t i = 0; i < s.rows.size(); ++i) {
    const RECT& r = s.rows[i];
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return static_cast<int>(i);
  }
  return -1;
}

void Draw(const XDisplayInfo& x, const Session& s) {
  const int width = s.screen.right - s.screen.left;
  const int height = s.screen.bottom - s.screen.top;
  // Everything is painted into a pixmap and copied in one step, so no half-drawn menu shows on the
  // screen.
  Pixmap pm = XCreatePixmap(x.dpy, s.xwin, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), static_cast<unsigned>(x.depth));
  GC gc = XCreateGC(x.dpy, pm, 0, nullptr);
  // The whole area gets the frame colour first; the inset fill after it leaves a frame kBorder
  // wide.
  XSetForeground(x.dpy, gc, XPixelOf(x, 0xA0, 0xA0, 0xA0));
  XFillRectangle(x.dpy, pm, gc, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSetForeground(x.dpy, gc, XPixelOf(x, 0xF2, 0xF2, 0xF2));
  XFillRectangle(x.dpy, pm, gc, kBorder, kBorder, static_cast<unsigned>(width - 2 * kBorder),
                 static_cast<unsigned>(height - 2 * kBorder));
  // Held to the end of the function, so it covers the drawing and the freeing of the Xft objects
  // as well.
  std::lock_guard<std::mutex> lock(xft_mutex);
  XftFont* font = MenuFont(x);
  XftDraw* draw = XftDrawCreate(x.dpy, pm, x.visual, x.colormap);
  XftColor black{}, grey{};
  const XRenderColor k{0, 0, 0, 0xFFFF}, g{0x8000, 0x8000, 0x8000, 0xFFFF};
  XftColorAllocValue(x.dpy, x.visual, x.colormap, &k, &black);
  XftColorAllocValue(x.dpy, x.visual, x.colormap, &g, &grey);
  for (size_t i = 0; i < s.items.size(); ++i) {
    const Item& it = s.items[i];
    const RECT& r = s.rows[i];
    if (it.Separator()) {
      XSetForeground(x.dpy, gc, XPixelOf(x, 0xC8, 0xC8, 0xC8));
      const int mid = (r.top + r.bottom) / 2;
      XDrawLine(x.dpy, pm, gc, r.left + 4, mid, r.right - 5, mid);
      continue;
    }
    // The mouse can make a separator or a grey item hot, so being hot alone is not enough for the
    // highlight.
    if (static_cast<int>(i) == s.hot && it.Selectable()) {
      XSetForeground(x.dpy, gc, XPixelOf(x, 0x91, 0xC9, 0xF7));
      XFillRectangle(x.dpy, pm, gc, r.left, r.top, static_cast<unsigned>(r.right - r.left),
                     static_cast<unsigned>(r.bottom - r.top));
    }
    if (it.flags & MF_CHECKED) {
      XSetForeground(x.dpy, gc, XPixelOf(x, 0, 0, 0));
      XSetLineAttributes(x.dpy, gc, 2, LineSolid, CapRound, JoinRound);
      const int cy = (r.top + r.bottom) / 2;
      XPoint tick[] = {{static_cast<short>(r.left + 8), static_cast<short>(cy)},
                       {static_cast<short>(r.left + 12), static_cast<short>(cy + 4)},
                       {static_cast<short>(r.left + 19), static_cast<short>(cy - 5)}};
      XDrawLines(x.dpy, pm, gc, tick, 3, CoordModeOrigin);
      // Back to thin lines, or separators below a checked item would be drawn with the tick's
      // thick pen.
      XSetLineAttributes(x.dpy, gc, 0, LineSolid, CapButt, JoinMiter);
    }
    if (font != nullptr) {
      const std::string u = Utf8Of(it.text);
      // Centres the font's height in the row. For a row from 1 to 27, ascent 14 and descent 4, the
      // baseline is (28 + 14 - 4) / 2 = 19 and the text spans 5 to 23.
      const int baseline = (r.top + r.bottom + font->ascent - font->descent) / 2;
      XftDrawStringUtf8(draw, it.Selectable() ? &black : &grey, font, r.left + kCheckArea, baseline,
                        reinterpret_cast<const FcChar8*>(u.data()), static_cast<int>(u.size()));
    }
  }
  XCopyArea(x.dpy, pm, s.xwin, gc, 0, 0, static_cast<unsigned>(width),
            static_cast<unsigned>(height), 0, 0);
  XftColorFree(x.dpy, x.visual, x.colormap, &black);
  XftColorFree(x.dpy, x.visual, x.colormap, &grey);
  XftDrawDestroy(draw);
  XFreeGC(x.dpy, gc);
  XFreePixmap(x.dpy, pm);
  XFlush(x.dpy);
}

// Ignores -1, separators and grey items, leaving the menu open; callers can pass the result of
// ItemAt or hot unchecked.
void Choose(Session& s, int index) {
  if (index < 0 || index >= static_cast<int>(s.items.size()) ||
      !s.items[static_cast<size_t>(index)].Selectable())
    return;
  s.chosen = index;
  s.open = false;
}

// Steps to the next selectable item, wrapping at the ends. With three items and a separator at 1,
// a step down from 0 tries 1 and lands on 2. When nothing is selectable, hot stays as it was after
// n tries.
void MoveHot(Session& s, int step) {
  const int n = static_cast<int>(s.items.size());
  int i = s.hot;
  for (int tries = 0; tries < n; ++tries) {
    // With nothing hot, a step down starts at -1 and gives the first item, a step up starts at 0
    // and gives the last: (0 - 1 + 3) % 3 = 2. Adding n keeps the left side of % from being
    // negative.
    i = ((i < 0 ? (step > 0 ? -1 : 0) : i) + step + n) % n;
    if (s.items[static_cast<size_t>(i)].Selectable()) {
      s.hot = i;
      return;
    }
  }
}

LRESULT CALLBACK MenuProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    // The Session travels as the creation parameter and is kept with the window, where each later
    // message finds it.
    SetWindowLongPtrW(
        hwnd, GWLP_USERDATA,
        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    return TRUE;
  }
  auto* s = reinterpret_cast<Session*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  const XDisplayInfo* x = X();
  if (s == nullptr || x == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);
  // Read as signed values: during the grab the pointer can be left of or above the window, which
  // gives negative coordinates. Only the mouse cases use them.
  const int px = GET_X_LPARAM(lParam), py = GET_Y_LPARAM(lParam);
  const int old_hot = s->hot;
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      Draw(*x, *s);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Draw covers the whole window, so erasing first would only add flicker.
      return 1;
    case WM_MOUSEMOVE:
      s->hot = ItemAt(*s, px, py);
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (ItemAt(*s, px, py) < 0) s->open = false;  // a press outside the items cancels
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      // A release outside the items does nothing, so the menu survives the release of the very
      // click that opened it beside the pointer.
      if (msg == WM_LBUTTONUP || (s->flags & TPM_RIGHTBUTTON)) Choose(*s, ItemAt(*s, px, py));
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (wParam == VK_ESCAPE || wParam == VK_MENU) s->open = false;
      if (wParam == VK_RETURN) Choose(*s, s->hot);
      if (wParam == VK_DOWN) MoveHot(*s, 1);
      if (wParam == VK_UP) MoveHot(*s, -1);
      break;
    case kMsgChoose:
      // Ids need not be unique; the first selectable item with the id wins. Without a match the
      // menu stays open.
      for (size_t i = 0; i < s->items.size(); ++i) {
        if (s->items[i].id == wParam && s->items[i].Selectable()) {
          Choose(*s, static_cast<int>(i));
          break;
        }
      }
      break;
    case kMsgCancel:
      s->open = false;
      break;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  // Moving within one row leaves hot alone and costs no redraw.
  if (s->hot != old_hot) InvalidateRect(hwnd, nullptr, FALSE);
  return 0;
}

// The shared pointer keeps the menu alive if another thread destroys it meanwhile. Its items may
// still be touched only under the Menus mutex.
std::shared_ptr<Menu> FindMenu(HMENU h) {
  Menus& m = AllMenus();
  std::lock_guard<std::mutex> lock(m.mutex);
  auto it = m.map.find(h);
  return it == m.map.end() ? nullptr : it->second;
}

// The menu window was mapped just before; a grab can still fail while another client holds
// one, so it is retried for a while.
void Grab(const XDisplayInfo& x, ::Window w) {
  // The server must have handled the mapping first, since a window that is not viewable cannot be
  // grabbed.
  XSync(x.dpy, False);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  bool pointer = false, keyboard = false;
  while (!(pointer && keyboard) && std::chrono::steady_clock::now() < until) {
    if (!pointer) {
      // With owner_events False, presses over the program's other windows are reported to the menu
      // too, which is how a click elsewhere cancels it.
      pointer =
          XGrabPointer(x.dpy, w, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                       GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
    }
    if (!keyboard)
      keyboard =
          XGrabKeyboard(x.dpy, w, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    if (!(pointer && keyboard)) Sleep(10);
  }
}

}  // namespace

void EndMenusOf(HWND owner) {
  OpenMenus& o = Open();
  // Held while posting, so no session can leave its stack frame while it is read here.
  std::lock_guard<std::mutex> lock(o.mutex);
  // Posted, not set: the session's state is its thread's, which sees the cancel in its loop.
  for (const Session* s : o.sessions) {
    if (s->owner == owner) PostMessageW(s->hwnd, kMsgCancel, 0, 0);
  }
}

}  // namespace plat

using namespace plat;

extern "C" {

HMENU WINAPI CreatePopupMenu(void) {
  Menus& m = AllMenus();
  std::lock_guard<std::mutex> lock(m.mutex);
  // Raised before use and never lowered, so the first handle is 0x30010, the next 0x30020, and a
  // destroyed menu's handle is not handed out again.
  m.next += 16;
  auto h = reinterpret_cast<HMENU>(m.next);
  m.map[h] = std::make_shared<Menu>();
  return h;
}

BOOL WINAPI AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
  std::shared_ptr<Menu> menu = FindMenu(hMenu);
  constexpr UINT kKnown = MF_SEPARATOR | MF_CHECKED | MF_GRAYED | MF_DISABLED;
  // Other flags, such as MF_POPUP for a submenu, are refused rather than ignored, and nothing is
  // added.
  if (!menu || (uFlags & ~kKnown) != 0) return FALSE;
  Item it;
  it.flags = uFlags;
  it.id = static_cast<UINT>(uIDNewItem);
  if (!(uFlags & MF_SEPARATOR)) {
    if (lpNewItem == nullptr) return FALSE;
    for (LPCWSTR p = lpNewItem; *p != 0; ++p) it.text.push_back(*p);
  }
  std::lock_guard<std::mutex> lock(AllMenus().mutex);
  menu->items.push_back(std::move(it));
  return TRUE;
}

// Drops only the map's reference; a menu being shown goes on with its copy. FALSE for an unknown
// or already destroyed handle.
BOOL WINAPI DestroyMenu(HMENU hMenu) {
  Menus& m = AllMenus();
  std::lock_guard<std::mutex> lock(m.mutex);
  return m.map.erase(hMenu) ? TRUE : FALSE;
}

// Returns once the menu has closed. With TPM_RETURNCMD the result is the chosen id, or 0 for no
// choice; otherwise it is TRUE even after a cancel, and FALSE when the menu could not be shown.
BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*) {
  const XDisplayInfo* xd = X();
  std::shared_ptr<Menu> menu = FindMenu(hMenu);
  if (xd == nullptr || !menu || !IsWindow(hWnd)) return FALSE;
  Session s;
  {
    std::lock_guard<std::mutex> lock(AllMenus().mutex);
    s.items = menu->items;
  }
  if (s.items.empty()) return FALSE;
  s.flags = uFlags;
  s.owner = hWnd;
  const POINT size = Layout(*xd, s);
  // Kept on the screen: flipped to the other side of the point where it would not fit.
  const int sw = DisplayWidth(xd->dpy, xd->screen), sh = DisplayHeight(xd->dpy, xd->screen);
  // On a screen 1920 wide, a menu 156 wide opened at x = 1850 would end at 2006, so it moves to
  // 1694 and ends at the point.
  if (x + size.x > sw) x = std::max(0, x - size.x);
  if (y + size.y > sh) y = std::max(0, y - size.y);
  s.screen = RECT{x, y, x + size.x, y + size.y};
  s.hwnd = CreateLayerPopup(MenuProc, &s, x, y, size.x, size.y);
  const WindowPtr window = LookupWindow(s.hwnd);
  if (!window) return FALSE;
  s.xwin = window->xwin;
  ShowWindow(s.hwnd, SW_SHOWNA);
  Grab(*xd, s.xwin);
  {
    // Listed only now, with window, rows and position complete, because other threads may read
    // them as soon as the lock is released.
    std::lock_guard<std::mutex> lock(Open().mutex);
    Open().sessions.push_back(&s);
    ++Open().opened;
    Open().changed.notify_all();
  }
  bool quit = false;
  int quit_code = 0;
  while (s.open) {
    MSG m;
    if (!GetMessageW(&m, nullptr, 0, 0)) {
      // The thread is asked to end: the menu closes and the request stays for its loop.
      quit = true;
      quit_code = static_cast<int>(m.wParam);
      break;
    }
    DispatchMessageW(&m);
  }
  {
    // Must come before the return, as the list points into this stack frame, and before
    // DestroyWindow, so that nobody picks a dying window to post to.
    std::lock_guard<std::mutex> lock(Open().mutex);
    auto& v = Open().sessions;
    v.erase(std::remove(v.begin(), v.end(), &s), v.end());
    Open().changed.notify_all();
  }
  XUngrabPointer(xd->dpy, CurrentTime);
  XUngrabKeyboard(xd->dpy, CurrentTime);
  DestroyWindow(s.hwnd);
  // Without the flush the ungrabs could wait in Xlib's buffer while the user's input stays
  // captured.
  XFlush(xd->dpy);
  // Retrieving WM_QUIT cleared the thread's quit flag; this sets it again with the same code for
  // the caller's loop.
  if (quit) PostQuitMessage(quit_code);
  const UINT chosen = s.chosen >= 0 ? s.items[static_cast<size_t>(s.chosen)].id : 0;
  if (uFlags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (s.chosen >= 0) PostMessageW(hWnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return TRUE;
}

}  // extern "C"

namespace platform_test {

bool WaitForMenuOpen(DWORD timeout_ms) {
  OpenMenus& o = Open();
  std::unique_lock<std::mutex> lock(o.mutex);
  return o.changed.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                            [&] { return !o.sessions.empty(); });
}

// Also true when no menu was ever opened. The list empties before the window is destroyed and
// WM_COMMAND is posted, so those may still be under way when this returns.
bool WaitForMenuClosed(DWORD timeout_ms) {
  OpenMenus& o = Open();
  std::unique_lock<std::mutex> lock(o.mutex);
  return o.changed.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                            [&] { return o.sessions.empty(); });
}

int MenusOpened() {
  OpenMenus& o = Open();
  std::lock_guard<std::mutex> lock(o.mutex);
  return o.opened;
}

std::vector<MenuItem> OpenMenuItems() {
  OpenMenus& o = Open();
  std::lock_guard<std::mutex> lock(o.mutex);
  std::vector<MenuItem> out;
  if (o.sessions.empty()) return out;
  for (const Item& it : o.sessions.back()->items) {
    out.push_back(MenuItem{it.text, it.id, (it.flags & MF_CHECKED) != 0, it.Separator()});
  }
  return out;
}

bool OpenMenuRect(RECT* screen_rect) {
  OpenMenus& o = Open();
  std::lock_guard<std::mutex> lock(o.mutex);
  if (o.sessions.empty() || screen_rect == nullptr) return false;
  *screen_rect = o.sessions.back()->screen;
  return true;
}

bool OpenMenuItemRect(int index, RECT* screen_rect) {
  OpenMenus& o = Open();
  std::lock_guard<std::mutex> lock(o.mutex);
  if (o.sessions.empty() || screen_rect == nullptr) return false;
  const Session& s = *o.sessions.back();
  if (index < 0 || index >= static_cast<int>(s.rows.size())) return false;
  // Rows are client rectangles: with the menu at 100, 200, a row from (1, 1) to (139, 27) becomes
  // (101, 201) to (239, 227).
  const RECT& r = s.rows[static_cast<size_t>(index)];
  *screen_rect = RECT{s.screen.left + r.left, s.screen.top + r.top, s.screen.left + r.right,
                      s.screen.top + r.bottom};
  return true;
}

// True means the request was posted, not that the item is chosen yet: the menu's own thread does
// that in MenuProc.
bool ChooseMenuItem(UINT id) {
  OpenMenus& o = Open();
  std::lock_guard<std::mutex> lock(o.mutex);
  if (o.sessions.empty()) return false;
  const Session& s = *o.sessions.back();
  const bool known = std::any_of(s.items.begin(), s.items.end(),
                                 [&](const Item& it) { return it.id == id && it.Selectable(); });
  return known && PostMessageW(s.hwnd, kMsgChoose, id, 0);
}

bool CancelMenu() {
  OpenMenus& o = Open();
  std::lock_guard<std::mutex> lock(o.mutex);
  return !o.sessions.empty() && PostMessageW(o.sessions.back()->hwnd, kMsgCancel, 0, 0);
}

}  // namespace platform_test
