#include "SOpenGl.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "SControl.h"
#include "design_units.h"
#include "gl_device.h"
#include "gx_gl_api.h"
#include "gx_log.h"

namespace {

template <typename... Args>
void ProcLog(const char* format, Args... args) {
  if (log_memory_manager.load()) LogPrintOk(format, args...);
}

SOpenGl* ObjectOf(HWND hwnd) {
  return reinterpret_cast<SOpenGl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// The links between windows that use GlWindowProc and their objects: each window's
// GWLP_USERDATA, each object's proc_window_ and proc_linked_, and the calls of the procedure
// into an object that are running. An object detaches its window under this lock and then waits
// for those calls, so no message reaches an object whose derived part is going.
std::mutex& LinkMutex() {
  static std::mutex m;
  return m;
}
std::condition_variable& LinkCallEnded() {
  static std::condition_variable cv;
  return cv;
}
std::unordered_map<const SOpenGl*, int>& CallsRunning() {  // guarded by LinkMutex()
  static std::unordered_map<const SOpenGl*, int> calls;
  return calls;
}
// The objects this thread's window procedure is calling into, innermost last: a hook may
// delete its own object, which must not wait for the call it runs in.
thread_local std::vector<const SOpenGl*> t_calls_here;

// One call of the window procedure into the object linked to a window, if any.
class LinkedCall {
 public:
  explicit LinkedCall(HWND hwnd) {
    std::lock_guard<std::mutex> lock(LinkMutex());
    object_ = ObjectOf(hwnd);
    if (!object_) return;
    ++CallsRunning()[object_];
    t_calls_here.push_back(object_);
  }
  ~LinkedCall() {
    if (!object_) return;
    std::lock_guard<std::mutex> lock(LinkMutex());
    t_calls_here.pop_back();
    if (--CallsRunning()[object_] == 0) CallsRunning().erase(object_);
    LinkCallEnded().notify_all();
  }
  LinkedCall(const LinkedCall&) = delete;
  LinkedCall& operator=(const LinkedCall&) = delete;
  SOpenGl* get() const { return object_; }

 private:
  SOpenGl* object_;
};

}  // namespace

SOpenGl::SOpenGl()
    : gl(nullptr), windowSize{0.0, 0.0}, proc_window_(nullptr), proc_linked_(false) {}

SOpenGl::~SOpenGl() {
  Delete_GL();
  if (log_memory_manager.load()) LogPrint("~RenderMain");
}

void SOpenGl::DetachWindow() {
  std::unique_lock<std::mutex> lock(LinkMutex());
  if (proc_linked_ && ObjectOf(proc_window_) == this)
    SetWindowLongPtrW(proc_window_, GWLP_USERDATA, 0);
  proc_linked_ = false;
  // Calls that read the link before it went finish first, but for the ones this thread is in.
  const auto own = [this] {
    return static_cast<int>(std::count(t_calls_here.begin(), t_calls_here.end(), this));
  };
  LinkCallEnded().wait(lock, [&] {
    const auto running = CallsRunning().find(this);
    return running == CallsRunning().end() || running->second <= own();
  });
}

void SOpenGl::AttachWindow(HWND hwnd) {
  std::lock_guard<std::mutex> lock(LinkMutex());
  if (proc_linked_ || hwnd != proc_window_ || ObjectOf(hwnd) != nullptr) return;
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  proc_linked_ = true;
}

void SOpenGl::Create(HWND hwnd, bool glew) {
  if (gl) {
    LogPrint("SOpenGl::Create refused: this object already holds a screen");
    return;
  }
  if (!hwnd) {
    LogPrint("SOpenGl::Create refused: no window");
    return;
  }
  log_memory_manager.store(true);
  AttachWindow(hwnd);  // a window this object was created with and detached from by Delete_GL
  gxGL* screen = gxGL_NewInstance();
  gxGL_LogShow(screen);
  const std::function<void()> init = [this] { GlInit(); };
  const std::function<void()> update = [this] { GlUpdate(); };
  const std::function<void()> draw = [this, screen] {
    windowSize = gxGL_GetWindowSize(screen);
    GlDraw();
  };
  gxGL_SetCallBack_GlInit(screen, &init);
  gxGL_SetCallBack_GlUpdate(screen, &update);
  gxGL_SetCallBack_GlDraw(screen, &draw);
  gxGL_SetGrahpicsDevice(screen, hwnd);
  // Published before its render thread starts, so other threads lock it for every frame.
  gl.store(screen);
  gxGL_Start(screen, glew);
}

void SOpenGl::CreateSub(HWND) {
  if (gl) {
    LogPrint("SOpenGl::CreateSub refused: this object already holds a screen");
    return;
  }
  log_memory_manager.store(true);
  gl.store(gxGL_NewInstance());
  gxGL_LogShow(gl);
}

void SOpenGl::Delete_GL() {
  // First, as derived classes call this first in their destructors: from here on the window's
  // messages reach no part of this object.
  DetachWindow();
  gxGL* screen = gl.load();
  gxGL_Delete(&screen);
  gl.store(screen);
}

gxUi* SOpenGl::GetDC() const { return gl; }

HWND SOpenGl::GetHWND() const {
  gxGL* screen = gl.load();
  return screen ? screen->GetHWND() : nullptr;
}

std::unique_lock<std::recursive_mutex> SOpenGl::LockUi() const {
  gxGL* screen = gl.load();
  return screen ? std::unique_lock<std::recursive_mutex>(screen->UiLock())
                : std::unique_lock<std::recursive_mutex>();
}

Size2D SOpenGl::GetWindowSize() const {
  const auto lock = LockUi();
  return windowSize;
}

void SOpenGl::GlResize(int width, int height) {
  const auto lock = LockUi();
  gxGL_GlResize(gl, width, height);
  windowSize = gxGL_GetWindowSize(gl);  // (0, 0) without a screen
}

void SOpenGl::GlUpdateData(int ms) {
  if (gxGL* screen = gl.load()) gxGL_GlUpdate(screen, ms);
}

void SOpenGl::GlKeyEvent(KeyEvent event, int x, int y, int delta) {
  // The screen takes its UI lock while it routes the event and has released it here, so the
  // hook may run a popup menu's modal loop.
  if (gxGL* screen = gl.load()) gxGL_GlKeyEvent(screen, event, x, y, delta);
  OnGlKeyEvent(event, x, y, delta);
}

void SOpenGl::SetScale(float width, float height, AutoScaleMode mode) {
  if (gxGL* screen = gl.load()) screen->SetAutoScale(width, height, mode);
}

double SOpenGl::GetScaleX(float width, float height) const {
  return gxGL_GetScaleX(gl, width, height);
}

double SOpenGl::GetScaleY(float width, float height) const {
  return gxGL_GetScaleY(gl, width, height);
}

int SOpenGl::LockEscEnter(MSG* msg) {
  return msg && msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)
             ? 1
             : 0;
}

void SOpenGl::UpdateControlBounds(SControl& control, glm::dvec2 scale, double fontFactor) {
  Widget* w = control.Get();
  if (!w) return;
  const auto lock = LockUi();
  w->position = glm::ivec2(ToWholeUnits(w->basePosition.x * scale.x),
                           ToWholeUnits(w->basePosition.y * scale.y));
  w->size =
      glm::ivec2(ToWholeUnits(w->baseSize.x * scale.x), ToWholeUnits(w->baseSize.y * scale.y));
  if (fontFactor > 0) w->textFontSize = ToWholeUnits(fontFactor * scale.x);
}

LRESULT CALLBACK SOpenGl::GlWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const int x = GET_X_LPARAM(lParam);
  const int y = GET_Y_LPARAM(lParam);
  const void* h = hwnd;
  switch (message) {
    case WM_NCCREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      auto* object = cs ? static_cast<SOpenGl*>(cs->lpCreateParams) : nullptr;
      std::lock_guard<std::mutex> lock(LinkMutex());
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
      if (object) {
        object->proc_window_ = hwnd;
        object->proc_linked_ = true;
      }
      return 1;
    }
    case WM_NCDESTROY: {
      {
        std::lock_guard<std::mutex> lock(LinkMutex());
        if (SOpenGl* object = ObjectOf(hwnd)) {
          object->proc_window_ = nullptr;
          object->proc_linked_ = false;
        }
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      }
      return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_DESTROY:
      ProcLog("HWND:%p WM_DESTROY -> PostQuitMessage(0)", h);
      PostQuitMessage(0);
      return 0;
    case WM_SIZE: {
      const int width = LOWORD(lParam);
      const int height = HIWORD(lParam);
      ProcLog("HWND:%p WM_SIZE width=%d, height=%d", h, width, height);
      const LinkedCall call(hwnd);
      if (SOpenGl* object = call.get()) object->GlResize(width, height);
      return 0;
    }
    case WM_PAINT: {
      // The render thread draws; painting here only validates the update region.
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        return 1;
      }
      return 0;
    case WM_MBUTTONDOWN:
      ProcLog("HWND:%p WM_MBUTTONDOWN (%d, %d)", h, x, y);
      return 0;
    case WM_MBUTTONUP:
      ProcLog("HWND:%p WM_MBUTTONUP   (%d, %d)", h, x, y);
      return 0;
    case WM_MOUSEWHEEL: {
      const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
      ProcLog("HWND:%p WM_MOUSEWHEEL2  delta=%d, pos=(%d, %d)", h, delta, x, y);
      const LinkedCall call(hwnd);
      if (SOpenGl* object = call.get()) object->GlKeyEvent(KeyEvent_MouseWheel, x, y, delta);
      return 0;
    }
    default:
      break;
  }

  struct Forward {
    UINT message;
    KeyEvent event;
    const char* line;
  };
  static const Forward kForwards[] = {
      {WM_MOUSEMOVE, KeyEvent_MouseMove, "HWND:%p WM_MOUSEMOVE   (%d, %d)"},
      {WM_LBUTTONDOWN, KeyEvent_LButtonDown, "HWND:%p WM_LBUTTONDOWN (%d, %d)"},
      {WM_LBUTTONUP, KeyEvent_LButtonUp, "HWND:%p WM_LBUTTONUP   (%d, %d)"},
      {WM_LBUTTONDBLCLK, KeyEvent_LButtonDblClk, "HWND:%p WM_LBUTTONDBLCLK (%d, %d)"},
      {WM_RBUTTONDOWN, KeyEvent_RButtonDown, "HWND:%p WM_RBUTTONDOWN (%d, %d)"},
      {WM_RBUTTONUP, KeyEvent_RButtonUp, "HWND:%p WM_RBUTTONUP   (%d, %d)"},
  };
  for (const Forward& f : kForwards) {
    if (f.message != message) continue;
    ProcLog(f.line, h, x, y);
    const LinkedCall call(hwnd);
    if (SOpenGl* object = call.get()) object->GlKeyEvent(f.event, x, y, 0);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}
