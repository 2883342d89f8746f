// Window classes and windows: creation, destruction, the window tree, visibility, geometry
// and the window words. Every window is an X window with the GLX visual of x_display.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>

#include "menu.h"
#include "window_registry.h"
#include "x_display.h"

namespace plat {
namespace {

// Keeps each window as a WindowObject in the shared Registry and as an X window beside it, and
// changes the two together. State is read or changed under Registry::mutex, which is released
// before a window procedure runs, since procedures call back into these functions. Creation
// registers the window first and then sends its first messages; destruction marks the whole
// subtree, sends WM_DESTROY, takes the X windows away, sends WM_NCDESTROY and only then unlinks
// the handles. Messages reach a window on the thread that created it, directly or through that
// thread's queue.
constexpr long kEventMask = ExposureMask | StructureNotifyMask | ButtonPressMask |
                            ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                            LeaveWindowMask | KeyPressMask | KeyReleaseMask | FocusChangeMask;
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

std::u16string NameOf(LPCWSTR s) {
  std::u16string n;
  if (s != nullptr) {
    while (*s) n.push_back(*s++);
  }
  return n;
}

// Class names and atoms share one pointer parameter: a value below 0x10000 is an atom, never an
// address. Null also passes this test, so callers that treat null differently check it first.
bool IsAtom(LPCWSTR s) { return reinterpret_cast<uintptr_t>(s) < 0x10000; }

std::shared_ptr<WindowClass> FindClassLocked(Registry& r, LPCWSTR name) {
  if (name == nullptr) return nullptr;
  if (IsAtom(name)) {
    // The table is keyed by name, so an atom needs a linear search.
    const auto atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    for (auto& entry : r.classes) {
      if (entry.second->atom == atom) return entry.second;
    }
    return nullptr;
  }
  auto it = r.classes.find(NameOf(name));
  return it == r.classes.end() ? nullptr : it->second;
}

bool OnOwnerThread(const WindowPtr& w) { return w->owner->thread == std::this_thread::get_id(); }

// Delivers a message on the window's own thread: directly here, else sent to that thread.
LRESULT DeliverOnOwner(const WindowPtr& w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (OnOwnerThread(w)) return CallWindowProcOf(w, message, wParam, lParam);
  // The caller must not hold Registry::mutex on either path: CallWindowProcOf locks it, and the
  // receiving thread needs it to run the procedure.
  auto sm = std::make_shared<SentMessage>();
  sm->hwnd = w->handle;
  sm->message = message;
  sm->wParam = wParam;
  sm->lParam = lParam;
  return SendToThread(w->owner, sm);
}

// Appends the window, then each child's subtree, so a parent precedes its descendants. A window W
// with children A (itself holding A1) and B gives W, A, A1, B. DestroyWindow relies on this order
// and on its reverse, and EnumChildWindows on the root being at index 0.
void SubtreeLocked(Registry& r, const WindowPtr& w, std::vector<WindowPtr>& out) {
  out.push_back(w);
  for (HWND c : w->children) {
    if (WindowPtr cw = r.FindLocked(c)) SubtreeLocked(r, cw, out);
  }
}

// Removes the handle from the one list that holds it: the parent's children, or top_levels when
// there is no parent. Afterwards the window is in neither, so SetParent must add it to a list
// again before it releases the mutex.
void DetachLocked(Registry& r, const WindowPtr& w) {
  if (WindowPtr p = r.FindLocked(w->parent)) {
    p->children.erase(std::remove(p->children.begin(), p->children.end(), w->handle),
                      p->children.end());
  } else {
    r.top_levels.erase(std::remove(r.top_levels.begin(), r.top_levels.end(), w->handle),
                       r.top_levels.end());
  }
  w->parent = nullptr;
}

// Removes every trace of the handle, after which look-ups return null. The caller holds
// Registry::mutex and a WindowPtr of its own, which keeps the object alive once the table entry is
// gone.
void UnlinkLocked(Registry& r, const WindowPtr& w) {
  DetachLocked(r, w);
  r.activations.erase(std::remove(r.activations.begin(), r.activations.end(), w->handle),
                      r.activations.end());
  r.by_xwin.erase(w->xwin);
  r.windows.erase(w->handle);
  ThreadQueue& q = *w->owner;
  // Taken second, as the lock order demands. A handle left in the paint list would stand for a
  // window that can no longer be found.
  std::lock_guard<std::mutex> qlock(q.mutex);
  q.paint.erase(std::remove(q.paint.begin(), q.paint.end(), w->handle), q.paint.end());
}

// Takes the X windows away; GL drawing into them stops first (see WindowObject::draw_mutex).
void KillDrawables(const std::vector<WindowPtr>& windows) {
  for (const WindowPtr& w : windows) {
    // Waits for a drawing call in progress to finish; later ones see the flag. Registry::mutex
    // must not be held here.
    std::lock_guard<std::mutex> lock(w->draw_mutex);
    w->drawable_alive = false;
  }
  const XDisplayInfo* x = X();
  if (x == nullptr || windows.empty()) return;
  // X destroys all subwindows along with a window, so one request is enough for a tree, provided
  // that its root comes first in the list.
  XDestroyWindow(x->dpy, windows.front()->xwin);
  XFlush(x->dpy);
}

void SendSize(const WindowPtr& w) {
  int width, height;
  {
    std::lock_guard<std::mutex> lock(Windows().mutex);
    // Cleared before the message goes out, so a ShowWindow called from the WM_SIZE handler does
    // not send the first size again.
    w->needs_size = false;
    width = w->width;
    height = w->height;
  }
  // Width goes in the low word and height in the high word: 640 by 480 arrives as 0x01E00280.
  DeliverOnOwner(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
}

// Shared by CreateWindowExW and CreateLayerPopup. Returns null when there is no display, the
// parent or class is unknown, or the procedure refuses the window in WM_NCCREATE or WM_CREATE.
HWND CreateWindowImpl(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name, DWORD style, int x,
                      int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                      LPVOID param, bool internal, WNDPROC internal_proc) {
  const XDisplayInfo* xd = X();
  if (xd == nullptr) return nullptr;
  Registry& r = Windows();
  auto w = std::make_shared<WindowObject>();
  const bool child = (style & WS_CHILD) != 0;
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    WindowPtr pw = r.FindLocked(parent);
    if ((parent != nullptr && !pw) || (child && !pw)) return nullptr;
    if (internal) {
      // A private class that is not entered in the table: it has no name or atom, but code that
      // reads w->cls still finds an object.
      w->cls = std::make_shared<WindowClass>();
      w->cls->proc = internal_proc;
    } else {
      w->cls = FindClassLocked(r, class_name);
      if (!w->cls) return nullptr;
    }
    if (x == CW_USEDEFAULT) x = y = 0;
    // A default width replaces the height too, whatever the caller passed for it, just as a
    // default x resets y.
    if (width == CW_USEDEFAULT) {
      width = kDefaultWidth;
      height = kDefaultHeight;
    }
    // Steps of two keep handles even, which leaves the odd value after each for its device
    // context: the first window is 0x10002 and its context 0x10003.
    r.next_handle += 2;
    w->handle = reinterpret_cast<HWND>(r.next_handle);
    w->internal = internal;
    w->proc = w->cls->proc;
    w->owner = CurrentQueuePtr();
    // Visibility lives in w->visible alone. The bit is stripped here and added back when GWL_STYLE
    // is read, so the two cannot disagree.
    w->style = static_cast<LONG_PTR>(style & ~static_cast<DWORD>(WS_VISIBLE));
    w->ex_style = ex_style;
    // As in Win32, the menu argument of a child window carries its control id.
    w->id = child ? reinterpret_cast<LONG_PTR>(menu) : 0;
    w->x = x;
    w->y = y;
    w->width = std::max(width, 0);
    w->height = std::max(height, 0);
    if (child) {
      w->parent = parent;
      pw->children.push_back(w->handle);
    } else {
      w->owner_hwnd = parent;
      r.top_levels.push_back(w->handle);
    }
    XSetWindowAttributes a{};
    a.colormap = xd->colormap;
    a.border_pixel = 0;
    // Without a background the server does not paint exposed areas itself, which leaves erasing to
    // WM_ERASEBKGND and drawing to the window.
    a.background_pixmap = None;
    a.event_mask = kEventMask;
    a.override_redirect = internal ? True : False;
    a.save_under = internal ? True : False;
    // X rejects a zero width or height, so the X window is at least 1 by 1 while the object keeps
    // the 0. The request is made under the mutex so that a look-up by X id for an early event
    // waits until both tables are filled.
    w->xwin = XCreateWindow(
        xd->dpy, child ? pw->xwin : xd->root, x, y, static_cast<unsigned>(std::max(w->width, 1)),
        static_cast<unsigned>(std::max(w->height, 1)), 0, xd->depth, InputOutput, xd->visual,
        CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask | CWOverrideRedirect | CWSaveUnder,
        &a);
    r.windows[w->handle] = w;
    r.by_xwin[w->xwin] = w->handle;
  }
  // Asking for WM_DELETE_WINDOW makes the window manager send a message on close instead of
  // cutting off the client. Children and override-redirect popups are not managed, so they need
  // neither this nor a title.
  if (!child && !internal) {
    Atom protocols[] = {xd->wm_delete_window};
    XSetWMProtocols(xd->dpy, w->xwin, protocols, 1);
    std::string title;
    for (LPCWSTR p = window_name; p != nullptr && *p != 0; ++p)
      title.push_back(*p < 0x80 ? static_cast<char>(*p) : '?');
    XStoreName(xd->dpy, w->xwin, title.c_str());
  }
  XFlush(xd->dpy);

  CREATESTRUCTW cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  // Position and size are those in effect after defaults and clamping, while the style below is
  // the caller's, WS_VISIBLE included.
  cs.cy = w->height;
  cs.cx = w->width;
  cs.y = y;
  cs.x = x;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = window_name;
  cs.lpszClass = class_name;
  cs.dwExStyle = ex_style;
  // A refusal here ends with WM_NCDESTROY alone, since WM_CREATE was never sent. The handle is
  // unlinked last so that it still resolves inside that message.
  if (!CallWindowProcOf(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    KillDrawables({w});
    CallWindowProcOf(w, WM_NCDESTROY, 0, 0);
    std::lock_guard<std::mutex> lock(r.mutex);
    UnlinkLocked(r, w);
    return nullptr;
  }
  // From WM_CREATE on the window is taken down in the normal way, with WM_DESTROY and
  // WM_NCDESTROY, and any children the handler made go with it.
  if (CallWindowProcOf(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(w->handle);
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    w->state = WindowObject::State::kAlive;
    w->needs_size = !(child || (style & WS_POPUP));
  }
  // Child and popup windows learn their size at once, overlapped ones when first shown.
  if (child || (style & WS_POPUP)) SendSize(w);
  // Comes after WM_CREATE, so the procedure is set up before it is shown. For an overlapped window
  // this call also sends the first WM_SIZE.
  if (style & WS_VISIBLE) ShowWindow(w->handle, SW_SHOW);
  return w->handle;
}

// Thread ids are not numbers here; a hash of the thread's id stands in, never 0.
DWORD ThreadIdOf(std::thread::id thread) {
  // Folds the upper half of the hash into the lower: 0x0000000500000008 gives 5 xor 8, which is
  // 0xD. Setting the low bit rules out 0, which GetWindowThreadProcessId returns for an unknown
  // window.
  const size_t h = std::hash<std::thread::id>{}(thread);
  return static_cast<DWORD>(h ^ (h >> 32)) | 1u;
}

}  // namespace

HWND CreateLayerPopup(WNDPROC proc, LPVOID param, int x, int y, int width, int height) {
  return CreateWindowImpl(0, nullptr, nullptr, WS_POPUP, x, y, width, height, nullptr, nullptr,
                          nullptr, param, true, proc);
}

void ForgetThreadWindows(const std::shared_ptr<ThreadQueue>& q) {
  Registry& r = Windows();
  std::vector<WindowPtr> gone;
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    for (auto& entry : r.windows) {
      const WindowPtr& w = entry.second;
      // A window that a DestroyWindow is taking down is left to it: that call still sends
      // WM_DESTROY to the windows of other threads below it, whose threads may end on it.
      if (w->owner != q || w->state == WindowObject::State::kDestroying) continue;
      // Only subtrees whose root is not itself going with an ancestor.
      bool ancestor_goes = false;
      // If the thread owns P and its child C, only P passes, and its subtree brings C in, so C is
      // collected once. Descendants that belong to other threads go as well, because their X
      // windows die with P's.
      for (WindowPtr p = r.FindLocked(w->parent); p; p = r.FindLocked(p->parent)) {
        if (p->owner == q) ancestor_goes = true;
      }
      if (!ancestor_goes) SubtreeLocked(r, w, gone);
    }
  }
  // A thread that has ended runs no window procedure: its windows go silently.
  for (const WindowPtr& w : gone) KillDrawables({w});
  // Locked again only now, because KillDrawables takes each draw_mutex, which is never held
  // together with this one.
  std::lock_guard<std::mutex> lock(r.mutex);
  for (const WindowPtr& w : gone) UnlinkLocked(r, w);
}

}  // namespace plat

using namespace plat;

extern "C" {

ATOM WINAPI RegisterClassW(const WNDCLASSW* wc) {
  if (wc == nullptr || wc->lpfnWndProc == nullptr || wc->lpszClassName == nullptr ||
      IsAtom(wc->lpszClassName)) {
    return 0;
  }
  Registry& r = Windows();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::u16string name = NameOf(wc->lpszClassName);
  // Empty and already registered names fail with 0. Names are compared exactly, so a difference in
  // case makes another class.
  if (name.empty() || r.classes.count(name)) return 0;
  auto c = std::make_shared<WindowClass>();
  c->name = name;
  c->atom = r.next_atom++;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->instance = wc->hInstance;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  r.classes[name] = c;
  return c->atom;
}

BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE) {
  Registry& r = Windows();
  std::lock_guard<std::mutex> lock(r.mutex);
  const std::shared_ptr<WindowClass> c = FindClassLocked(r, lpClassName);
  if (!c) return FALSE;
  // A class stays registered while any window uses it, including one still being destroyed, which
  // leaves the table only after its WM_NCDESTROY.
  for (const auto& entry : r.windows) {
    if (entry.second->cls == c) return FALSE;
  }
  // Erased by the stored name, since the caller may have passed an atom.
  r.classes.erase(c->name);
  return TRUE;
}

HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName,
                            DWORD dwStyle, int X, int Y, int nWidth, int nHeight, HWND hWndParent,
                            HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
  return CreateWindowImpl(dwExStyle, lpClassName, lpWindowName, dwStyle, X, Y, nWidth, nHeight,
                          hWndParent, hMenu, hInstance, lpParam, false, nullptr);
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
  WindowPtr w = LookupWindow(hWnd);
  // Only the owning thread may destroy a window, as on Windows.
  if (!w || !OnOwnerThread(w)) return FALSE;
  Registry& r = Windows();
  std::vector<WindowPtr> tree;
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    // A second call made from a WM_DESTROY handler stops here, so no window gets its messages
    // twice.
    if (w->state == WindowObject::State::kDestroying) return FALSE;
    SubtreeLocked(r, w, tree);
    // The whole tree is marked before any message goes out. From then on Activate ignores these
    // windows, and ForgetThreadWindows leaves them to this call if their thread ends.
    for (auto& t : tree) t->state = WindowObject::State::kDestroying;
    r.activations.erase(std::remove(r.activations.begin(), r.activations.end(), hWnd),
                        r.activations.end());
  }
  // WM_DESTROY from the parent down, WM_NCDESTROY from the children up, each on its thread.
  for (auto& t : tree) DeliverOnOwner(t, WM_DESTROY, 0, 0);
  // Placed between the two passes: WM_DESTROY handlers still have their X window, for example to
  // release GL objects, while WM_NCDESTROY handlers no longer do.
  KillDrawables(tree);
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    // Delivered before the lock is taken and before the unlink, so the handler can still look up
    // its own handle and user data.
    DeliverOnOwner(*it, WM_NCDESTROY, 0, 0);
    std::lock_guard<std::mutex> lock(r.mutex);
    UnlinkLocked(r, *it);
  }
  return TRUE;
}

LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  WindowPtr w = LookupWindow(hWnd);
  if (!w) return 0;
  switch (Msg) {
    case WM_NCCREATE:
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(hWnd);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Run although nothing is drawn: BeginPaint validates the update region, and without that
      // WM_PAINT would remain pending.
      BeginPaint(hWnd, &ps);
      EndPaint(hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      // Returning 0 reports that the background was not erased.
      if (w->cls->background == nullptr) return 0;
      RECT rc;
      GetClientRect(hWnd, &rc);
      FillRect(reinterpret_cast<HDC>(wParam), &rc, w->cls->background);
      return 1;
    }
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT && w->cls->cursor != nullptr) {
        SetCursor(w->cls->cursor);
        return TRUE;
      }
      return FALSE;
    case WM_CANCELMODE:
      EndMenusOf(hWnd);
      return 0;
    // Bit 29 of lParam is set while Alt is held down.
    case WM_SYSKEYDOWN:
      // Alt+F4 closes the top-level window.
      if (wParam == VK_F4 && (lParam & (1 << 29))) {
        HWND top = hWnd;
        for (HWND p = GetParent(top); p != nullptr; p = GetParent(p)) top = p;
        // Posted rather than sent, so the key handler returns before the window goes, and the
        // close runs on the thread that owns the top window, the only one DestroyWindow accepts.
        PostMessageW(top, WM_CLOSE, 0, 0);
      }
      return 0;
    default:
      return 0;
  }
}

HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName) {
  if (lpModuleName == nullptr) return static_cast<HMODULE>(dlopen(nullptr, RTLD_LAZY));
  std::string name;
  for (LPCWSTR p = lpModuleName; *p != 0; ++p)
    name.push_back(*p < 0x80 ? static_cast<char>(*p) : '?');
  // RTLD_NOLOAD finds a library only if it is already loaded; otherwise the result is null and
  // nothing gets loaded.
  return static_cast<HMODULE>(dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD));
}

BOOL WINAPI IsWindow(HWND hWnd) { return LookupWindow(hWnd) ? TRUE : FALSE; }

BOOL WINAPI IsWindowVisible(HWND hWnd) {
  Registry& r = Windows();
  std::lock_guard<std::mutex> lock(r.mutex);
  WindowPtr w = r.FindLocked(hWnd);
  if (!w) return FALSE;
  // A window counts as visible only if all its ancestors are shown too. The walk ends at a
  // top-level window, whose null parent finds nothing.
  for (; w; w = r.FindLocked(w->parent)) {
    if (!w->visible) return FALSE;
  }
  return TRUE;
}

HWND WINAPI GetParent(HWND hWnd) {
  Registry& r = Windows();
  std::lock_guard<std::mutex> lock(r.mutex);
  WindowPtr w = r.FindLocked(hWnd);
  if (!w) return nullptr;
  return w->parent != nullptr ? w->parent : w->owner_hwnd;
}

// A null new parent makes the window top-level. Null is returned both on failure and when the
// window had no parent before, so the result alone does not tell these apart.
HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent) {
  const XDisplayInfo* x = X();
  Registry& r = Windows();
  HWND old;
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    WindowPtr c = r.FindLocked(hWndChild);
    WindowPtr np = r.FindLocked(hWndNewParent);
    if (!c || c->internal || (hWndNewParent != nullptr && !np) || x == nullptr) return nullptr;
    // If B lies inside A, moving A into B walks from B up to A and stops. A loop in the tree would
    // make the parent walks and SubtreeLocked run without end.
    for (WindowPtr a = np; a; a = r.FindLocked(a->parent)) {
      if (a == c) return nullptr;  // no window becomes its own descendant
    }
    old = c->parent;
    DetachLocked(r, c);
    if (np) {
      c->parent = np->handle;
      np->children.push_back(c->handle);
    } else {
      r.top_levels.push_back(c->handle);
    }
    XReparentWindow(x->dpy, c->xwin, np ? np->xwin : x->root, c->x, c->y);
  }
  XFlush(x->dpy);
  return old;
}

BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  if (lpEnumFunc == nullptr) return FALSE;
  Registry& r = Windows();
  // The handles are copied so that the callback runs without the lock and may create, move or
  // destroy windows.
  std::vector<HWND> order;
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    if (hWndParent == nullptr) {
      for (HWND h : r.top_levels) {
        WindowPtr w = r.FindLocked(h);
        if (w && !w->internal) order.push_back(h);
      }
    } else {
      WindowPtr p = r.FindLocked(hWndParent);
      if (!p) return FALSE;
      std::vector<WindowPtr> tree;
      SubtreeLocked(r, p, tree);
      // Starts at 1 because index 0 is the parent itself. All descendants are listed here, whereas
      // a null parent lists top-level windows only.
      for (size_t i = 1; i < tree.size(); ++i) order.push_back(tree[i]->handle);
    }
  }
  for (HWND h : order) {
    // Skips windows that an earlier callback destroyed. A callback returning FALSE ends the walk,
    // but the function still returns TRUE.
    if (IsWindow(h) && !lpEnumFunc(h, lParam)) break;
  }
  return TRUE;
}

HWND WINAPI GetForegroundWindow(void) {
  Registry& r = Windows();
  std::lock_guard<std::mutex> lock(r.mutex);
  // The last entry is the most recent: with A, B, C activated in that order, destroying C makes B
  // the foreground window.
  return r.activations.empty() ? nullptr : r.activations.back();
}

DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
  WindowPtr w = LookupWindow(hWnd);
  if (!w) return 0;
  if (lpdwProcessId != nullptr) *lpdwProcessId = GetCurrentProcessId();
  return ThreadIdOf(w->owner->thread);
}

DWORD WINAPI GetCurrentProcessId(void) { return static_cast<DWORD>(getpid()); }

DWORD WINAPI GetCurrentThreadId(void) { return ThreadIdOf(std::this_thread::get_id()); }

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
  const XDisplayInfo* x = X();
  WindowPtr w = LookupWindow(hWnd);
  if (!w || x == nullptr) return FALSE;
  bool was_visible, needs_size;
  {
    std::lock_guard<std::mutex> lock(Windows().mutex);
    was_visible = w->visible;
    if (nCmdShow == SW_HIDE) {
      if (w->visible) XUnmapWindow(x->dpy, w->xwin);
      w->visible = false;
    } else if (!w->visible) {
      // Top-level windows come up above the others, while a child keeps its place among its
      // siblings.
      if (w->parent == nullptr) {
        XMapRaised(x->dpy, w->xwin);
      } else {
        XMapWindow(x->dpy, w->xwin);
      }
      w->visible = true;
    }
    // Read under the lock but acted on after it, because SendSize takes the same mutex. True only
    // on the first show of an overlapped window.
    needs_size = w->visible && w->needs_size;
  }
  XFlush(x->dpy);
  if (needs_size) SendSize(w);
  if (nCmdShow != SW_HIDE && nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE) Activate(hWnd);
  return was_visible ? TRUE : FALSE;
}

BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy,
                         UINT uFlags) {
  const XDisplayInfo* x = plat::X();
  WindowPtr w = LookupWindow(hWnd);
  if (!w || x == nullptr) return FALSE;
  bool resized = false;
  {
    std::lock_guard<std::mutex> lock(Windows().mutex);
    if (!(uFlags & SWP_NOMOVE)) {
      w->x = X;
      w->y = Y;
    }
    if (!(uFlags & SWP_NOSIZE)) {
      cx = std::max(cx, 0);
      cy = std::max(cy, 0);
      // Compared before the new size is stored, so a call that leaves the size as it was sends no
      // WM_SIZE.
      resized = cx != w->width || cy != w->height;
      w->width = cx;
      w->height = cy;
    }
    // The serial tells a stale ConfigureNotify from the answer to this request.
    XLockDisplay(x->dpy);
    // NextRequest gives the serial that the next request will get. The display lock keeps another
    // thread from slipping a request in between, which would leave the wrong number recorded.
    w->config_serial = NextRequest(x->dpy);
    XMoveResizeWindow(x->dpy, w->xwin, w->x, w->y, static_cast<unsigned>(std::max(w->width, 1)),
                      static_cast<unsigned>(std::max(w->height, 1)));
    XUnlockDisplay(x->dpy);
    if (!(uFlags & SWP_NOZORDER) && hWndInsertAfter == HWND_TOP) XRaiseWindow(x->dpy, w->xwin);
  }
  XFlush(x->dpy);
  if (uFlags & SWP_SHOWWINDOW) ShowWindow(hWnd, (uFlags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (uFlags & SWP_HIDEWINDOW) ShowWindow(hWnd, SW_HIDE);
  if (resized) SendSize(w);
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
  if (lpRect == nullptr) return FALSE;
  WindowPtr w = LookupWindow(hWnd);
  if (!w) return FALSE;
  std::lock_guard<std::mutex> lock(Windows().mutex);
  *lpRect = RECT{0, 0, w->width, w->height};
  return TRUE;
}

LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex) {
  WindowPtr w = LookupWindow(hWnd);
  if (!w) return 0;
  std::lock_guard<std::mutex> lock(Windows().mutex);
  switch (nIndex) {
    case GWL_STYLE:
      return w->style | (w->visible ? WS_VISIBLE : 0);
    case GWL_EXSTYLE:
      return w->ex_style;
    case GWLP_USERDATA:
      return w->user_data;
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_ID:
      return w->id;
    default:
      return 0;
  }
}

LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  WindowPtr w = LookupWindow(hWnd);
  if (!w) return 0;
  std::lock_guard<std::mutex> lock(Windows().mutex);
  LONG_PTR old = 0;
  switch (nIndex) {
    case GWL_STYLE:
      // Bookkeeping only: the visibility bit follows ShowWindow, the frame bits change nothing.
      old = w->style | (w->visible ? WS_VISIBLE : 0);
      // Setting WS_VISIBLE here neither shows the window nor is remembered; ShowWindow has to be
      // called for that.
      w->style = dwNewLong & ~static_cast<LONG_PTR>(WS_VISIBLE);
      return old;
    case GWL_EXSTYLE:
      old = w->ex_style;
      w->ex_style = dwNewLong;
      return old;
    case GWLP_USERDATA:
      old = w->user_data;
      w->user_data = dwNewLong;
      return old;
    case GWLP_WNDPROC:
      // A null procedure is refused, leaving the current one in place.
      if (dwNewLong == 0) return 0;
      old = reinterpret_cast<LONG_PTR>(w->proc);
      // Replaces the procedure of this window only, not of its class. CallWindowProcOf reads it
      // for each message, so the next one already goes to the new procedure.
      w->proc = reinterpret_cast<WNDPROC>(dwNewLong);
      return old;
    case GWLP_ID:
      old = w->id;
      w->id = dwNewLong;
      return old;
    default:
      return 0;
  }
}

}  // extern "C"
