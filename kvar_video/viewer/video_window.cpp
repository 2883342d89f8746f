#include "video_window.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kv_log.h"
#include "kvar_video.h"
#include "library_globals.h"
#include "render_main.h"
#include "view_menu.h"

std::atomic<HWND> host_child_hwnd{nullptr};

namespace {

constexpr DWORD kVideoWindowStyle = WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr LONG_PTR kFrameStyle = WS_CAPTION | WS_THICKFRAME;
constexpr auto kHandOffWait = std::chrono::seconds(3);

std::u16string toWideString(const std::string& utf8) {
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(n > 0 ? n : 0), u'\0');
  if (n > 0) {
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  }
  return out;
}

// What the creating thread, the window thread and the unloading library share. Any of them may
// outlive the others.
struct WindowHandOff {
  std::u16string name;
  std::mutex mutex;
  std::condition_variable arrived;
  bool stored = false;   // guarded by mutex: the window thread has stored its result
  bool gave_up = false;  // guarded by mutex: the creator no longer waits
  bool closing = false;  // guarded by mutex: the library unloads
  HWND hwnd = nullptr;   // guarded by mutex
};

// --- Forwarding to the viewer. Each call takes its own reference, so a viewer replaced in
// between is never reached half-destroyed. False when there is no viewer.

bool Forward(KeyEvent event, int x, int y, int delta) {
  const std::shared_ptr<RenderMain> viewer = g_render_main.Get();
  if (!viewer) return false;
  viewer->GlKeyEvent(event, x, y, delta);
  return true;
}

// The screen takes the cached size again; the centre panel is laid out once the viewer is ready.
void Refresh(RenderMain& viewer) {
  const Size2D size = viewer.GetWindowSize();
  viewer.Resize(static_cast<int>(size.width), static_cast<int>(size.height));
}

void Refresh() {
  if (const std::shared_ptr<RenderMain> viewer = g_render_main.Get()) Refresh(*viewer);
}

void PostToHost(UINT message, WPARAM wParam, LPARAM lParam) {
  if (HWND host = HostWindow()) PostMessageW(host, message, wParam, lParam);
}

void FillClient(HWND hwnd, HDC dc) {
  RECT client{};
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1)));
}

bool IsSpecialKey(WPARAM key) {
  return key == VK_RETURN || (key >= VK_END && key <= VK_DOWN) || key == VK_DELETE;
}

void RegisterVideoClass(const std::u16string& name) {
  WNDCLASSW wc{};
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = VideoWndProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = name.c_str();
  RegisterClassW(&wc);  // fails once the class exists, which is as good
}

void videoWindowThreadBody(const std::shared_ptr<WindowHandOff>& record, bool mfc) {
  RegisterVideoClass(record->name);
  HWND hwnd = CreateWindowExW(0, record->name.c_str(), record->name.c_str(), kVideoWindowStyle, 0,
                              0, 100, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  bool late;
  {
    std::lock_guard<std::mutex> lock(record->mutex);
    late = record->gave_up || record->closing;
    record->hwnd = hwnd;
    record->stored = true;
  }
  record->arrived.notify_all();
  if (mfc) LogPrint("kvWindowCreateMFC HWND : %d", PtrLow32(hwnd));
  if (!hwnd) return;
  if (late) {
    // Nobody has the handle, or the library is going: a window left behind would stay, with
    // this thread, for good.
    DestroyWindow(hwnd);
    return;
  }
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void videoWindowThread(std::shared_ptr<WindowHandOff> record) {
  videoWindowThreadBody(record, false);
}

void videoWindowThreadMFC(std::shared_ptr<WindowHandOff> record) {
  videoWindowThreadBody(record, true);
}

// The library unloads: the window goes, through its own thread, which then ends. Windows of
// other threads inside it (the host's own) are moved out first and stay; destroying them would
// wait on their threads, one of which may be the thread that unloads.
void CloseVideoWindow(WindowHandOff& record) {
  HWND hwnd;
  {
    std::lock_guard<std::mutex> lock(record.mutex);
    record.closing = true;
    hwnd = record.hwnd;
  }
  if (!hwnd) return;
  const DWORD own = GetWindowThreadProcessId(hwnd, nullptr);
  if (own == 0) return;  // gone already, and its thread with it
  std::vector<HWND> inside;
  EnumChildWindows(
      hwnd,
      [](HWND child, LPARAM list) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&inside));
  for (HWND child : inside) {
    if (GetParent(child) == hwnd && GetWindowThreadProcessId(child, nullptr) != own)
      SetParent(child, GetParent(hwnd));
  }
  PostMessageW(hwnd, WM_CLOSE, 0, 0);
}

BOOL CALLBACK findHostChildProc(HWND hwnd, LPARAM lParam) {
  *reinterpret_cast<HWND*>(lParam) = hwnd;
  return TRUE;
}

bool OfThisProcess(HWND hwnd) {
  DWORD process = 0;
  return GetWindowThreadProcessId(hwnd, &process) != 0 && process == GetCurrentProcessId();
}

struct MouseForward {
  UINT message;
  KeyEvent event;
  const char* line;
};

const MouseForward kMouseForwards[] = {
    {WM_LBUTTONDOWN, KeyEvent_LButtonDown, "HWND:%p WM_LBUTTONDOWN (%d, %d)"},
    {WM_LBUTTONUP, KeyEvent_LButtonUp, "HWND:%p WM_LBUTTONUP   (%d, %d)"},
    {WM_LBUTTONDBLCLK, KeyEvent_LButtonDblClk, "HWND:%p WM_LBUTTONDBLCLK (%d, %d)"},
    {WM_RBUTTONDOWN, KeyEvent_RButtonDown, "HWND:%p WM_RBUTTONDOWN (%d, %d)"},
    {WM_RBUTTONUP, KeyEvent_RButtonUp, "HWND:%p WM_RBUTTONUP (%d, %d)"},
};

}  // namespace

HWND CreateVideoWindowWithin(std::chrono::milliseconds wait, bool mfc) {
  auto record = std::make_shared<WindowHandOff>();
  record->name = toWideString("kvar_video");
  const auto body = mfc ? videoWindowThreadMFC : videoWindowThread;
  if (!g_video_windows.Start([record, body] { body(record); },
                             [record] { CloseVideoWindow(*record); })) {
    LogPrint("kvar_video: the video window's thread could not be started");
    return nullptr;
  }
  std::unique_lock<std::mutex> lock(record->mutex);
  if (!record->arrived.wait_for(lock, wait, [&] { return record->stored; })) {
    record->gave_up = true;
    return nullptr;
  }
  return record->hwnd;
}

void CloseVideoWindows() {
  g_video_windows.CloseAll();
  // Its procedure goes with the library: a later load registers the class afresh.
  UnregisterClassW(toWideString("kvar_video").c_str(), GetModuleHandleW(nullptr));
}

HWND HostWindow() {
  HWND child = host_child_hwnd.load();
  return child ? GetParent(child) : nullptr;
}

LRESULT CALLBACK VideoWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const void* h = hwnd;
  const int x = GET_X_LPARAM(lParam);
  const int y = GET_Y_LPARAM(lParam);
  switch (message) {
    case WM_CREATE:
      return 0;
    case WM_DESTROY:
      LogPrintOk("HWND:%p WM_DESTROY -> PostQuitMessage(0)", h);
      PostQuitMessage(0);
      return 0;
    case WM_SIZE: {
      const int width = LOWORD(lParam), height = HIWORD(lParam);
      LogPrintOk("HWND:%p WM_SIZE width=%d, height=%d", h, width, height);
      if (const std::shared_ptr<RenderMain> viewer = g_render_main.Get()) {
        viewer->GlResize(width, height);
        Refresh(*viewer);
      }
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      FillClient(hwnd, dc);
      LogPrintOk("HWND:%p WM_PAINT: Screen cleared", h);
      EndPaint(hwnd, &ps);
      Refresh();
      return 0;
    }
    case WM_ERASEBKGND:
      LogPrintOk("HWND:%p WM_ERASEBKGND: Background cleared", h);
      FillClient(hwnd, reinterpret_cast<HDC>(wParam));
      Refresh();
      return 1;
    case WM_SETCURSOR:
      SetCursor(LoadCursorW(nullptr, IDC_ARROW));
      return 0;
    case WM_KEYDOWN:
      Forward(IsSpecialKey(wParam) ? KeyEvent_SpecialKey : KeyEvent_KeyDown, 0, 0,
              static_cast<int>(wParam));
      return 0;
    case WM_CHAR:
      if (Forward(KeyEvent_CharInput, 0, 0, static_cast<int>(wParam)) && wParam == VK_ESCAPE) {
        PostToHost(WM_KEYDOWN, VK_ESCAPE, lParam);
      }
      return 0;
    case WM_SYSKEYDOWN:
      // Escape and ALT+F4 belong to the host; every other system key is swallowed, so the video
      // window never closes itself.
      if (wParam == VK_ESCAPE) {
        LogPrintOk("WM_SYSKEYDOWN ESC Pressed - Sending to Parent");
        PostToHost(WM_SYSKEYDOWN, VK_ESCAPE, lParam);
      } else if (wParam == VK_F4 && GetKeyState(VK_MENU) < 0) {
        LogPrint("WM_SYSKEYDOWN ALT+F4 Pressed - Sending to Parent");
        PostToHost(WM_SYSKEYDOWN, VK_F4, lParam);
      }
      return 0;
    case WM_COMMAND:
      LogPrintOk("HWND:%p WM_COMMAND %d", h, static_cast<int>(wParam));
      switch (LOWORD(wParam)) {
        case ID_MENU_LOW:
          ConMenu_Resolution_LOW();
          break;
        case ID_MENU_HIGH:
          ConMenu_Resolution_HIGH();
          break;
        case ID_MENU_EXIT:
          LogPrintOk("ID_MENU_EXIT");
          ConMenu_Exit(HostWindow(), lParam);
          break;
        default:
          break;
      }
      return 0;
    case WM_MOUSEMOVE: {
      TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd, HOVER_DEFAULT};
      TrackMouseEvent(&track);
      Forward(KeyEvent_MouseMove, x, y, 0);
      return 0;
    }
    case WM_MBUTTONDOWN:
      LogPrintOk("HWND:%p WM_MBUTTONDOWN (%d, %d)", h, x, y);
      return 0;
    case WM_MBUTTONUP:
      LogPrintOk("HWND:%p WM_MBUTTONUP   (%d, %d)", h, x, y);
      return 0;
    case WM_MOUSEWHEEL: {
      const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
      LogPrintOk("HWND:%p WM_MOUSEWHEEL  delta=%d, pos=(%d, %d)", h, delta, x, y);
      // The point stays in screen coordinates, as the message carries it.
      Forward(delta > 0 ? KeyEvent_WheelForward : KeyEvent_WheelBack, x, y, delta);
      return 0;
    }
    case WM_MOUSELEAVE:
      Forward(KeyEvent_MouseLeave, 0, 0, 0);
      return 0;
    default:
      break;
  }
  for (const MouseForward& f : kMouseForwards) {
    if (f.message != message) continue;
    LogPrintOk(f.line, h, x, y);
    Forward(f.event, x, y, 0);
    if (message == WM_LBUTTONUP) PostToHost(MSG_VIEW_CLICKED, wParam, lParam);
    // A press goes on to the default handling once the viewer has seen it.
    return message == WM_LBUTTONDOWN ? DefWindowProcW(hwnd, message, wParam, lParam) : 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND kvWindowCreate(void) {
  HWND foreground = GetForegroundWindow();
  // Another program's window is no home for ours.
  if (foreground && OfThisProcess(foreground)) {
    HWND last = nullptr;
    EnumChildWindows(foreground, findHostChildProc, reinterpret_cast<LPARAM>(&last));
    if (last) host_child_hwnd.store(last);
  }
  HWND window = CreateVideoWindowWithin(kHandOffWait, false);
  HWND child = host_child_hwnd.load();
  if (window) {
    SetParent(window, child);
    ShowWindow(window, SW_SHOW);
    SetWindowLongPtrW(window, GWL_STYLE, GetWindowLongPtrW(window, GWL_STYLE) & ~kFrameStyle);
  }
  if (child) {
    SetWindowLongPtrW(child, GWL_STYLE, GetWindowLongPtrW(child, GWL_STYLE) | WS_CLIPCHILDREN);
  }
  return window;
}

HWND kvWindowCreateMFC(void) {
  AllocConsole();
  return CreateVideoWindowWithin(kHandOffWait, true);
}

int kvWindowShow(HWND hwnd) { return ShowWindow(hwnd, SW_SHOW); }

int kvWindowHide(HWND hwnd) { return ShowWindow(hwnd, SW_HIDE); }

int kvWindowSetPosition(HWND hwnd, int x, int y, int width, int height) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOACTIVATE | SWP_NOZORDER);
}
