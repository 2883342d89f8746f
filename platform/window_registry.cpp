// The window table, handle look-ups, update regions and activation order.
#include "window_registry.h"

#include <algorithm>

namespace plat {

WindowPtr Registry::FindLocked(HWND h) const {
  auto it = windows.find(h);
  return it == windows.end() ? nullptr : it->second;
}

WindowPtr Registry::FindByXLocked(::Window w) const {
  auto it = by_xwin.find(w);
  return it == by_xwin.end() ? nullptr : FindLocked(it->second);
}

Registry& Windows() {
  static Registry* r = new Registry;  // never destroyed: the X reader may outlive statics
  return *r;
}

WindowPtr LookupWindow(HWND h) {
  if (h == nullptr) return nullptr;
  Registry& r = Windows();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.FindLocked(h);
}

// A window's device context is its handle plus one (window handles are even).
HDC DCOf(HWND h) { return reinterpret_cast<HDC>(reinterpret_cast<uintptr_t>(h) + 1); }

WindowPtr LookupWindowOfDC(HDC dc) {
  const auto v = reinterpret_cast<uintptr_t>(dc);
  if ((v & 1) == 0) return nullptr;
  return LookupWindow(reinterpret_cast<HWND>(v - 1));
}

LRESULT CallWindowProcOf(const WindowPtr& w, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc;
  {
    std::lock_guard<std::mutex> lock(Windows().mutex);
    proc = w->proc;
  }
  return proc ? proc(w->handle, message, wParam, lParam) : 0;
}

void InvalidateWindow(const WindowPtr& w, const RECT* rect, bool erase) {
  Registry& r = Windows();
  std::lock_guard<std::mutex> lock(r.mutex);
  RECT add = rect ? *rect : RECT{0, 0, w->width, w->height};
  add.left = std::max<LONG>(add.left, 0);
  add.top = std::max<LONG>(add.top, 0);
  add.right = std::min<LONG>(add.right, w->width);
  add.bottom = std::min<LONG>(add.bottom, w->height);
  if (add.right <= add.left || add.bottom <= add.top) return;
  if (w->has_update) {
    w->update.left = std::min(w->update.left, add.left);
    w->update.top = std::min(w->update.top, add.top);
    w->update.right = std::max(w->update.right, add.right);
    w->update.bottom = std::max(w->update.bottom, add.bottom);
  } else {
    w->update = add;
    w->has_update = true;
  }
  w->erase = w->erase || erase;
  ThreadQueue& q = *w->owner;
  std::lock_guard<std::mutex> qlock(q.mutex);
  if (std::find(q.paint.begin(), q.paint.end(), w->handle) == q.paint.end()) {
    q.paint.push_back(w->handle);
    q.Arrived();
  }
}

RECT ValidateWindow(const WindowPtr& w, bool* erase) {
  Registry& r = Windows();
  std::lock_guard<std::mutex> lock(r.mutex);
  RECT was = w->has_update ? w->update : RECT{0, 0, 0, 0};
  if (erase) *erase = w->has_update && w->erase;
  w->has_update = false;
  w->erase = false;
  ThreadQueue& q = *w->owner;
  std::lock_guard<std::mutex> qlock(q.mutex);
  q.paint.erase(std::remove(q.paint.begin(), q.paint.end(), w->handle), q.paint.end());
  return was;
}

void Activate(HWND hwnd) {
  Registry& r = Windows();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Checked here, under the lock that destruction unlinks under: a show or a focus event that
  // races a DestroyWindow must not leave a dead handle as the foreground window.
  WindowPtr w = r.FindLocked(hwnd);
  if (!w || w->parent != nullptr || w->internal || w->state == WindowObject::State::kDestroying)
    return;
  r.activations.erase(std::remove(r.activations.begin(), r.activations.end(), hwnd),
                      r.activations.end());
  r.activations.push_back(hwnd);
}

}  // namespace plat
