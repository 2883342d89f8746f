// Device contexts, paint cycles, the system window brush, and cursors.
#include <X11/cursorfont.h>

#include <atomic>
#include <mutex>

#include "window_registry.h"
#include "window_test_seam.h"
#include "x_display.h"

namespace plat {
namespace {

// Device contexts, painting and cursor calls are mapped onto Xlib here, with each window or DC
// handle resolved through the window registry and refused when no window answers to it. A paint
// cycle runs from InvalidateRect through BeginPaint, which validates the window and has it erase
// its background, to EndPaint, which flushes. Fills share one process-wide GC guarded by gc_mutex.
// The chosen cursor lives in the calling thread's queue, while the X cursor last applied is kept
// on the window under the registry mutex.
constexpr uintptr_t kArrowCursor = 32512;

// A GC works with any drawable of the same root and depth, so a throwaway 1x1 pixmap is enough to
// create it, and the pixmap can be freed at once.
GC WindowGC(const XDisplayInfo& x) {
  static GC gc = [&x] {
    Pixmap p = XCreatePixmap(x.dpy, x.root, 1, 1, static_cast<unsigned>(x.depth));
    GC g = XCreateGC(x.dpy, p, 0, nullptr);
    XFreePixmap(x.dpy, p);
    return g;
  }();
  return gc;
}

std::mutex gc_mutex;  // the one GC's foreground is shared state

::Cursor XCursorOf(const XDisplayInfo& x, HCURSOR c) {
  // Any other handle, null included, maps to 0, which SetCursor turns into XUndefineCursor.
  if (reinterpret_cast<uintptr_t>(c) != kArrowCursor) return 0;
  static ::Cursor arrow = XCreateFontCursor(x.dpy, XC_left_ptr);
  return arrow;
}

}  // namespace
}  // namespace plat

using namespace plat;

namespace {
// Device contexts handed out by GetDC and not released yet; tests read it to find leaks.
std::atomic<long> g_dcs_out{0};
}  // namespace

namespace platform_test {
long LiveDCs() { return g_dcs_out.load(std::memory_order_relaxed); }
}  // namespace platform_test

extern "C" {

HDC WINAPI GetDC(HWND hWnd) {
  if (!LookupWindow(hWnd)) return nullptr;
  // Counted only after the lookup succeeds, so a refused GetDC needs no release.
  g_dcs_out.fetch_add(1, std::memory_order_relaxed);
  return DCOf(hWnd);
}

int WINAPI ReleaseDC(HWND hWnd, HDC hDC) {
  WindowPtr w = LookupWindowOfDC(hDC);
  if (!w || w->handle != hWnd) return 0;
  g_dcs_out.fetch_sub(1, std::memory_order_relaxed);
  return 1;
}

HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
  WindowPtr w = LookupWindow(hWnd);
  if (!w || lpPaint == nullptr) return nullptr;
  *lpPaint = PAINTSTRUCT{};
  bool erase = false;
  // Set before the erase step, because WM_ERASEBKGND carries this DC as its wParam. A nonzero
  // answer to that message leaves fErase FALSE.
  lpPaint->hdc = DCOf(hWnd);
  lpPaint->rcPaint = ValidateWindow(w, &erase);
  // The background is erased before painting, by the window itself (WM_ERASEBKGND).
  lpPaint->fErase =
      erase ? !CallWindowProcOf(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(lpPaint->hdc), 0)
            : FALSE;
  return lpPaint->hdc;
}

BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
  if (lpPaint == nullptr || !LookupWindow(hWnd)) return FALSE;
  if (const XDisplayInfo* x = X()) XFlush(x->dpy);
  return TRUE;
}

BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
  WindowPtr w = LookupWindow(hWnd);
  if (!w) return FALSE;
  InvalidateWindow(w, lpRect, bErase != FALSE);
  return TRUE;
}

int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  const XDisplayInfo* x = X();
  WindowPtr w = LookupWindowOfDC(hDC);
  // Only the system brush of the window colour (white) exists here.
  if (!w || lprc == nullptr || x == nullptr || reinterpret_cast<uintptr_t>(hbr) != COLOR_WINDOW + 1)
    return 0;
  // An empty or inverted rectangle succeeds without drawing. Left 10 and right 4 would otherwise
  // give a width of -6, which the unsigned cast makes enormous.
  if (lprc->right <= lprc->left || lprc->bottom <= lprc->top) return 1;
  {
    std::lock_guard<std::mutex> lock(gc_mutex);
    GC gc = WindowGC(*x);
    XSetForeground(x->dpy, gc, x->white_pixel);
    XFillRectangle(x->dpy, w->xwin, gc, lprc->left, lprc->top,
                   static_cast<unsigned>(lprc->right - lprc->left),
                   static_cast<unsigned>(lprc->bottom - lprc->top));
  }
  XFlush(x->dpy);
  return 1;
}

HCURSOR WINAPI LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
  if (hInstance == nullptr && reinterpret_cast<uintptr_t>(lpCursorName) == kArrowCursor) {
    return reinterpret_cast<HCURSOR>(kArrowCursor);
  }
  return nullptr;
}

HCURSOR WINAPI SetCursor(HCURSOR hCursor) {
  ThreadQueue& q = CurrentQueue();
  HCURSOR previous = q.cursor;
  // Recorded even when there is no display or window to apply it to.
  q.cursor = hCursor;
  const XDisplayInfo* x = X();
  WindowPtr w = LookupWindow(q.cursor_window);  // the window the pointer last moved in
  if (x == nullptr || !w) return previous;
  ::Cursor xc = XCursorOf(*x, hCursor);
  bool changed;
  {
    // The lock covers only the comparison and update; X requests follow after it is released, and
    // only on a change.
    std::lock_guard<std::mutex> lock(Windows().mutex);
    changed = w->defined_cursor != xc;
    w->defined_cursor = xc;
  }
  if (changed) {
    if (xc != 0) {
      XDefineCursor(x->dpy, w->xwin, xc);
    } else {
      XUndefineCursor(x->dpy, w->xwin);
    }
    XFlush(x->dpy);
  }
  return previous;
}

BOOL WINAPI GetCursorPos(LPPOINT lpPoint) {
  const XDisplayInfo* x = X();
  if (lpPoint == nullptr || x == nullptr) return FALSE;
  ::Window root, child;
  int rx, ry, wx, wy;
  unsigned mask;
  // Root coordinates are what is wanted; the other outputs are required by Xlib but unused.
  if (!XQueryPointer(x->dpy, x->root, &root, &child, &rx, &ry, &wx, &wy, &mask)) return FALSE;
  lpPoint->x = rx;
  lpPoint->y = ry;
  return TRUE;
}

}  // extern "C"
