// The process's windows and window classes. Internal to the platform library.
//
// Lock order: Registry::mutex, then a ThreadQueue's mutex; a window's draw_mutex is never
// held together with either. No window procedure runs under any of them.
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "message_queue.h"
#include "win32.h"

namespace plat {

struct WindowClass {
  std::u16string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
};

struct WindowObject {
  enum class State { kCreating, kAlive, kDestroying };

  HWND handle = nullptr;
  ::Window xwin = 0;
  std::shared_ptr<WindowClass> cls;
  std::shared_ptr<ThreadQueue> owner;  // queue of the thread that created the window
  bool internal = false;               // the layer's own windows (popup menus)

  // Guarded by Registry::mutex.
  State state = State::kCreating;
  WNDPROC proc = nullptr;
  HWND parent = nullptr;       // tree parent (X parent); null for a top-level window
  HWND owner_hwnd = nullptr;   // owner of an owned top-level window
  std::vector<HWND> children;  // in the order they became children
  LONG_PTR style = 0;
  LONG_PTR ex_style = 0;
  LONG_PTR user_data = 0;
  LONG_PTR id = 0;
  int x = 0, y = 0, width = 0, height = 0;
  bool visible = false;
  bool needs_size = false;  // overlapped windows get their first WM_SIZE when first shown
  bool has_update = false;
  bool erase = false;
  RECT update{};
  bool tracking_leave = false;
  int pixel_format = 0;
  unsigned long config_serial = 0;  // X request serial of the last move/resize we made
  ::Cursor defined_cursor = 0;

  // GL drawing and destruction exclude each other, so a swap never reaches a dead drawable.
  std::mutex draw_mutex;
  bool drawable_alive = true;  // guarded by draw_mutex
};

using WindowPtr = std::shared_ptr<WindowObject>;

class Registry {
 public:
  std::mutex mutex;
  std::unordered_map<HWND, WindowPtr> windows;
  std::unordered_map<::Window, HWND> by_xwin;
  std::vector<HWND> top_levels;   // in creation order
  std::vector<HWND> activations;  // top-level windows, least recently activated first
  std::unordered_map<std::u16string, std::shared_ptr<WindowClass>> classes;
  ATOM next_atom = 0xC000;
  uintptr_t next_handle = 0x10000;

  // Callers hold mutex.
  WindowPtr FindLocked(HWND h) const;
  WindowPtr FindByXLocked(::Window w) const;
};

Registry& Windows();

// The window behind a handle or a device context (GetDC's HDC), or null.
WindowPtr LookupWindow(HWND h);
WindowPtr LookupWindowOfDC(HDC dc);
HDC DCOf(HWND h);

// Calls the window procedure on the calling thread, which must own the window.
LRESULT CallWindowProcOf(const WindowPtr& w, UINT message, WPARAM wParam, LPARAM lParam);

// Records that a part of the window needs painting (null: all of it) and queues WM_PAINT.
void InvalidateWindow(const WindowPtr& w, const RECT* rect, bool erase);
// Clears the update region; returns it (empty when there was none) and whether to erase.
RECT ValidateWindow(const WindowPtr& w, bool* erase);

// Makes hwnd the most recently activated window; nothing when it is not a live top-level
// window or is one of the layer's own (a popup menu).
void Activate(HWND hwnd);

// The thread is ending: its windows go without messages and its waiting senders get 0.
void ForgetThreadWindows(const std::shared_ptr<ThreadQueue>& q);

}  // namespace plat

namespace plat {

// A borderless override-redirect top-level window of the layer itself (a popup menu), owned
// by the calling thread; it is never activated nor enumerated.
HWND CreateLayerPopup(WNDPROC proc, LPVOID param, int x, int y, int width, int height);

}  // namespace plat
