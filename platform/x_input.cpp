// X events to Windows messages: pointer, wheel, double clicks, mouse leave, keys with their
// characters and key states, exposure, outside resizes, activation and close requests.
#include "x_input.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "keymap.h"
#include "window_registry.h"

namespace plat {
namespace {

// Windows' double-click limits: 500 ms between the presses, within a 4 x 4 pixel box.
constexpr Time kDoubleClickTime = 500;
// The limit counts from the first press in both directions and is inclusive: after a press at x
// 100, a second at 98 to 102 can pair, one at 103 cannot.
constexpr int kDoubleClickHalfBox = 2;

// Reader-thread state.
KeyStates g_keys{};
// The press that a following one may pair with as a double click. The fields mean something only
// while valid is set, and OnButton clears that once a pair is complete.
struct LastPress {
  bool valid = false;
  unsigned button = 0;
  Time time = 0;
  HWND hwnd = nullptr;
  int x_root = 0, y_root = 0;
} g_last_press;

// The X window the pointer is directly in (0 when none of ours); read by TrackMouseEvent.
std::atomic<::Window> g_hover{0};

// Copy of what the handlers need from a window, taken under the registry lock so they can read it
// after the lock is gone. A null window means the X window is not registered, and the event is
// then dropped.
struct Target {
  WindowPtr window;
  UINT class_style = 0;
  int width = 0, height = 0;
};

// The lock ends on return, so the style and sizes are a snapshot. Handlers that change the window
// lock the registry again afterwards, which would deadlock if this still held the mutex.
Target Find(::Window xwin) {
  Registry& r = Windows();
  std::lock_guard<std::mutex> lock(r.mutex);
  Target t;
  t.window = r.FindByXLocked(xwin);
  if (t.window) {
    t.class_style = t.window->cls->style;
    t.width = t.window->width;
    t.height = t.window->height;
  }
  return t;
}

// Stamps the message with a copy of g_keys, so the receiver gets the key states as they were at
// this event, however late it reads the queue. Callers must therefore update g_keys before calling
// this.
void PostInput(const WindowPtr& w, UINT message, WPARAM wParam, LPARAM lParam, Time time,
               int x_root, int y_root, const char16_t* chars = nullptr) {
  QueuedMessage m;
  m.msg.hwnd = w->handle;
  m.msg.message = message;
  m.msg.wParam = wParam;
  m.msg.lParam = lParam;
  m.msg.time = static_cast<DWORD>(time);
  m.msg.pt = POINT{x_root, y_root};
  m.has_keys = true;
  m.keys = g_keys;
  if (chars != nullptr) {
    m.chars[0] = chars[0];
    m.chars[1] = chars[1];
  }
  Enqueue(*w->owner, m, true);
}

// Changes one bit and keeps the others, so a key going up does not lose its toggle state.
void SetState(UINT vk, BYTE bit, bool on) {
  g_keys[vk] = static_cast<BYTE>(on ? (g_keys[vk] | bit) : (g_keys[vk] & ~bit));
}
void SetKey(UINT vk, bool down) { SetState(vk, kKeyDown, down); }
void SetToggled(UINT vk, bool on) { SetState(vk, kKeyToggled, on); }

// The lock keys' toggle states as the server reports them with every event.
void SyncLocks(unsigned state) {
  // Num Lock is taken to sit on Mod2, the customary X mapping.
  SetToggled(VK_CAPITAL, (state & LockMask) != 0);
  SetToggled(VK_NUMLOCK, (state & Mod2Mask) != 0);
}

// X numbers the middle button 2 and the right button 3. The state of a button or key event is that
// from just before it, so the event's own button is not yet accounted for here.
WPARAM MouseKeys(unsigned state) {
  WPARAM mk = 0;
  if (state & Button1Mask) mk |= MK_LBUTTON;
  if (state & Button2Mask) mk |= MK_MBUTTON;
  if (state & Button3Mask) mk |= MK_RBUTTON;
  if (state & ShiftMask) mk |= MK_SHIFT;
  if (state & ControlMask) mk |= MK_CONTROL;
  return mk;
}

// Going through short keeps negative coordinates, which occur while a drag leaves the window: -1
// is stored as 0xFFFF and reads back as -1 when the word is sign-extended.
LPARAM ClientPoint(int x, int y) {
  return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)),
                    static_cast<WORD>(static_cast<short>(y)));
}

void OnButton(XButtonEvent& e) {
  Target t = Find(e.window);
  if (!t.window) return;
  const bool press = e.type == ButtonPress;
  g_hover = e.window;
  SyncLocks(e.state);
  // X reports a wheel notch as a press and release of button 4 (up) or 5 (down). Posting on the
  // press alone gives one message per notch.
  if (e.button == 4 || e.button == 5) {
    if (!press) return;
    const short delta = e.button == 4 ? WHEEL_DELTA : -WHEEL_DELTA;
    // Unlike the other mouse messages, the wheel message carries screen coordinates in lParam.
    PostInput(t.window, WM_MOUSEWHEEL, MAKEWPARAM(MouseKeys(e.state), static_cast<WORD>(delta)),
              MAKELPARAM(static_cast<WORD>(static_cast<short>(e.x_root)),
                         static_cast<WORD>(static_cast<short>(e.y_root))),
              e.time, e.x_root, e.y_root);
    return;
  }
  UINT base, vk;
  WPARAM flag;
  switch (e.button) {
    case 1:
      base = WM_LBUTTONDOWN, vk = VK_LBUTTON, flag = MK_LBUTTON;
      break;
    case 2:
      base = WM_MBUTTONDOWN, vk = VK_MBUTTON, flag = MK_MBUTTON;
      break;
    case 3:
      base = WM_RBUTTONDOWN, vk = VK_RBUTTON, flag = MK_RBUTTON;
      break;
    default:
      return;
  }
  // Must come before PostInput, which copies the key states into the message.
  SetKey(vk, press);
  WPARAM mk = MouseKeys(e.state);
  // Corrects the pre-event state: a lone left press arrives with no button bit and gains
  // MK_LBUTTON, while its release still has the bit and loses it.
  mk = press ? (mk | flag) : (mk & ~flag);
  // Windows numbers each button's messages in a row as down, up, double click, hence base + 1 here
  // and base + 2 below.
  UINT message = press ? base : base + 1;
  if (press) {
    const LastPress& p = g_last_press;
    // Without CS_DBLCLKS in the class style, a quick second press stays an ordinary button-down
    // message.
    const bool dbl = (t.class_style & CS_DBLCLKS) && p.valid && p.button == e.button &&
                     p.hwnd == t.window->handle && e.time - p.time <= kDoubleClickTime &&
                     std::abs(e.x_root - p.x_root) <= kDoubleClickHalfBox &&
                     std::abs(e.y_root - p.y_root) <= kDoubleClickHalfBox;
    if (dbl) {
      message = base + 2;
      g_last_press.valid = false;  // a third press starts a new pair
    } else {
      g_last_press = LastPress{true, e.button, e.time, t.window->handle, e.x_root, e.y_root};
    }
  }
  PostInput(t.window, message, mk, ClientPoint(e.x, e.y), e.time, e.x_root, e.y_root);
}

void OnMotion(XMotionEvent& e) {
  Target t = Find(e.window);
  if (!t.window) return;
  // While a button is held the pointer may be outside the window that gets the motion.
  const bool inside =
      e.x >= 0 && e.y >= 0 && e.x < std::max(t.width, 1) && e.y < std::max(t.height, 1);
  if (inside) {
    g_hover = e.window;
  } else {
    ::Window expected = e.window;
    // Clears the hover only if it still names this window, so another window's entry survives.
    g_hover.compare_exchange_strong(expected, 0);
  }
  SyncLocks(e.state);
  PostInput(t.window, WM_MOUSEMOVE, MouseKeys(e.state), ClientPoint(e.x, e.y), e.time, e.x_root,
            e.y_root);
}

// Keeps g_hover current and delivers the leave message a window asked for through TrackMouseEvent.
// Moving onto a child window counts as leaving the parent, which X reports as NotifyInferior.
void OnCrossing(XCrossingEvent& e) {
  // Virtual crossings concern windows the pointer was not directly in.
  if (e.detail != NotifyAncestor && e.detail != NotifyNonlinear && e.detail != NotifyInferior)
    return;
  if (e.type == EnterNotify) {
    if (e.mode == NotifyNormal || e.mode == NotifyUngrab) g_hover = e.window;
    return;
  }
  if (e.mode != NotifyNormal && e.mode != NotifyGrab) return;
  ::Window expected = e.window;
  g_hover.compare_exchange_strong(expected, 0);
  Target t = Find(e.window);
  if (!t.window) return;
  bool armed;
  {
    // Reading and clearing under one lock makes the request one-shot: the window must call
    // TrackMouseEvent again to get another leave.
    std::lock_guard<std::mutex> lock(Windows().mutex);
    armed = t.window->tracking_leave;
    t.window->tracking_leave = false;
  }
  if (armed) PostInput(t.window, WM_MOUSELEAVE, 0, 0, e.time, e.x_root, e.y_root);
}

void OnKey(XKeyEvent& e) {
  Target t = Find(e.window);
  if (!t.window) return;
  const bool down = e.type == KeyPress;
  const UINT vk = VirtualKeyOf(&e);
  if (vk == 0) return;
  // Read before SetKey overwrites it; a press of a key already down is an auto-repeat and sets bit
  // 30 below.
  const bool was_down = (g_keys[vk] & kKeyDown) != 0;
  if (vk == VK_CAPITAL) {
    // The server toggles Lock at the press; the release still reports the old state.
    if (down) SetToggled(VK_CAPITAL, (e.state & LockMask) == 0);
    // SyncLocks is avoided for this key because it would put back the Caps Lock state from before
    // the press.
    SetToggled(VK_NUMLOCK, (e.state & Mod2Mask) != 0);
  } else {
    SyncLocks(e.state);
  }
  SetKey(vk, down);
  // Index 0 ignores the modifiers, so the keysym tells the left key from the right.
  const KeySym plain = XLookupKeysym(&e, 0);
  if (vk == VK_SHIFT) SetKey(plain == XK_Shift_R ? VK_RSHIFT : VK_LSHIFT, down);
  if (vk == VK_CONTROL) SetKey(plain == XK_Control_R ? VK_RCONTROL : VK_LCONTROL, down);
  if (vk == VK_MENU) SetKey(plain == XK_Alt_R || plain == XK_Meta_R ? VK_RMENU : VK_LMENU, down);
  // The generic key is down while either side is: releasing left Shift with right Shift held
  // leaves VK_SHIFT down. Each right-hand code is the left one plus 1.
  for (UINT generic : {VK_SHIFT, VK_CONTROL, VK_MENU}) {
    const UINT left = generic == VK_SHIFT     ? VK_LSHIFT
                      : generic == VK_CONTROL ? VK_LCONTROL
                                              : VK_LMENU;
    SetKey(generic, ((g_keys[left] | g_keys[left + 1]) & kKeyDown) != 0);
  }

  // The press of Alt itself does not show in the state yet, so the key is tested too.
  const bool alt = (e.state & Mod1Mask) != 0 || vk == VK_MENU;
  const bool sys = (alt && !(e.state & ControlMask)) || vk == VK_F10;
  const UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  const UINT scan = ScanCodeOf(e.keycode);
  // Packs repeat count 1, the scan code in bits 16 to 23, then the extended, Alt, previously-down
  // and release flags. For scan code 0x1E, a first press gives 0x001E0001 and the release
  // 0xC01E0001.
  LPARAM lp = 1 | static_cast<LPARAM>((scan & 0xFF) << 16);
  if (scan & 0x100) lp |= 1 << 24;
  if (alt) lp |= 1 << 29;
  if (!down || was_down) lp |= 1 << 30;
  if (!down) lp |= static_cast<LPARAM>(1u << 31);
  lp &= 0xFFFFFFFF;

  char16_t chars[2] = {0, 0};
  // XLookupString yields character 0x7F for Delete, whereas Windows produces no character for that
  // key.
  if (down && vk != VK_DELETE) {
    char buf[16];
    KeySym ks = NoSymbol;
    const int n = XLookupString(&e, buf, sizeof buf, &ks, nullptr);
    if (n == 1) {
      // The byte is Latin-1; the unsigned cast keeps 0xE9 as 0x00E9 instead of sign-extending it.
      chars[0] = static_cast<unsigned char>(buf[0]);
    } else if (ks >= 0x1000100 && ks <= 0x110FFFF) {
      // Unicode keysyms are the code point plus 0x1000000. Those beyond 0xFFFF need a surrogate
      // pair: U+1F600 leaves 0xF600, giving 0xD83D and 0xDE00.
      uint32_t cp = static_cast<uint32_t>(ks - 0x1000000);
      if (cp >= 0x10000) {
        cp -= 0x10000;
        chars[0] = static_cast<char16_t>(0xD800 + (cp >> 10));
        chars[1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
      } else {
        chars[0] = static_cast<char16_t>(cp);
      }
    }
  }
  PostInput(t.window, message, vk, lp, e.time, e.x_root, e.y_root, chars);
}

void OnExpose(XExposeEvent& e) {
  Target t = Find(e.window);
  if (!t.window) return;
  RECT r{e.x, e.y, e.x + e.width, e.y + e.height};
  InvalidateWindow(t.window, &r, true);
}

void OnConfigure(XConfigureEvent& e) {
  Target t = Find(e.window);
  if (!t.window) return;
  int width, height;
  {
    // Compares and stores the size under one lock, on the live window instead of the snapshot from
    // Find.
    std::lock_guard<std::mutex> lock(Windows().mutex);
    WindowObject& w = *t.window;
    // Only outside resizes of top-level windows; ours were reported by SetWindowPos.
    if (w.parent != nullptr || w.internal || e.serial < w.config_serial) return;
    // X windows are at least 1 x 1, so a window recorded as 0 wide is reported as 1 and counts as
    // unchanged.
    if (e.width == std::max(w.width, 1) && e.height == std::max(w.height, 1)) return;
    w.width = width = e.width;
    w.height = height = e.height;
  }
  // Posted after the lock is released. A ConfigureNotify carries neither time nor pointer
  // position, so both are zero.
  PostInput(t.window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height), CurrentTime, 0, 0);
}

}  // namespace

// Since one thread makes these calls, g_keys and g_last_press need no lock; g_hover is atomic
// because TrackMouseEvent reads it from other threads.
void RouteXEvent(const XDisplayInfo& x, XEvent& ev) {
  switch (ev.type) {
    case ButtonPress:
    case ButtonRelease:
      OnButton(ev.xbutton);
      break;
    case MotionNotify:
      OnMotion(ev.xmotion);
      break;
    case EnterNotify:
    case LeaveNotify:
      OnCrossing(ev.xcrossing);
      break;
    case KeyPress:
    case KeyRelease:
      OnKey(ev.xkey);
      break;
    case Expose:
      OnExpose(ev.xexpose);
      break;
    case ConfigureNotify:
      OnConfigure(ev.xconfigure);
      break;
    case FocusIn:
      if (Target t = Find(ev.xfocus.window); t.window) Activate(t.window->handle);
      break;
    case ClientMessage:
      if (ev.xclient.message_type == x.wm_protocols &&
          static_cast<Atom>(ev.xclient.data.l[0]) == x.wm_delete_window) {
        if (Target t = Find(ev.xclient.window); t.window)
          PostMessageW(t.window->handle, WM_CLOSE, 0, 0);
      }
      break;
    default:
      break;
  }
}

}  // namespace plat

using namespace plat;

extern "C" {

// Arms or cancels the leave request that OnCrossing consumes. Requests without TME_LEAVE succeed
// and change nothing.
BOOL WINAPI TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack) {
  if (lpEventTrack == nullptr || lpEventTrack->cbSize != sizeof(TRACKMOUSEEVENT)) return FALSE;
  WindowPtr w = LookupWindow(lpEventTrack->hwndTrack);
  if (!w) return FALSE;
  if (!(lpEventTrack->dwFlags & TME_LEAVE)) return TRUE;
  bool already;
  {
    std::lock_guard<std::mutex> lock(Windows().mutex);
    already = w->tracking_leave;
    w->tracking_leave = !(lpEventTrack->dwFlags & TME_CANCEL);
  }
  if (lpEventTrack->dwFlags & TME_CANCEL) return TRUE;
  // Armed while the pointer is elsewhere: the leave is due at once, as on Windows.
  if (!already && g_hover.load() != w->xwin) {
    {
      std::lock_guard<std::mutex> lock(Windows().mutex);
      w->tracking_leave = false;
    }
    // Built here instead of through PostInput, because g_keys belongs to the reader thread and
    // this runs on the caller's.
    QueuedMessage m;
    m.msg.hwnd = w->handle;
    m.msg.message = WM_MOUSELEAVE;
    m.msg.time = GetTickCount();
    Enqueue(*w->owner, m, true);
  }
  return TRUE;
}

}  // extern "C"
