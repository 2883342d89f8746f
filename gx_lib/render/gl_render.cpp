#include "gl_render.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstring>
#include <exception>

#include "gx_log.h"

namespace {

constexpr std::chrono::milliseconds kFramePause(15);

bool IsWithin(const Widget* widget, const Widget* ancestor) {
  for (const Widget* w = widget; w; w = w->parent)
    if (w == ancestor) return true;
  return false;
}

}  // namespace

GlRender::GlRender()
    : log_show_(false),
      ready_(false),
      custom_update_(false),
      drag_active_(false),
      mouse_pos_(0, 0),
      mouse_state_(0),
      modifiers_(0),
      drag_widget_(nullptr),
      update_pending_(false),
      render_id_(std::thread::id()),
      hwnd(nullptr),
      hdc(nullptr),
      hglrc(nullptr),
      running_(false),
      gl_window_width_(0),
      gl_window_height_(0) {}

GlRender::~GlRender() {
  if (OnRenderThread()) {
    // The thread cannot join itself and must not outlive the object: a caller's error that the
    // registry never makes (a device released on this thread hands its screen to
    // ReleaseWhenThreadEnds instead). Reported rather than turned into a process abort.
    running_.store(false);
    LogPrint("GlRender destroyed on its own render thread");
    std::lock_guard<std::mutex> lock(thread_mutex_);
    if (render_thread_.joinable()) render_thread_.detach();
  } else {
    GlClose();
  }
  drag_widget_ = nullptr;
  if (hwnd && hdc) ReleaseDC(hwnd, hdc);
}

void GlRender::Create(HWND window) {
  // The render thread works on the device context outside the UI lock.
  if (running_.load()) {
    LogPrint("GlRender::Create ignored: the render thread is running");
    return;
  }
  std::lock_guard<std::recursive_mutex> lock(ui_mutex_);
  if (hwnd && hdc) ReleaseDC(hwnd, hdc);
  hwnd = window;
  hdc = GetDC(window);
}

void GlRender::SetCallBackGlInit(const std::function<void()>& callback) {
  std::lock_guard<std::recursive_mutex> lock(ui_mutex_);
  gl_init_ = callback;
}

void GlRender::SetCallBackGlUpdate(const std::function<void()>& callback) {
  std::lock_guard<std::recursive_mutex> lock(ui_mutex_);
  gl_update_ = callback;
}

void GlRender::SetCallBackGlDraw(const std::function<void()>& callback) {
  std::lock_guard<std::recursive_mutex> lock(ui_mutex_);
  gl_draw_ = callback;
}

void GlRender::CallbackFunctionClear() {
  std::lock_guard<std::recursive_mutex> lock(ui_mutex_);
  gl_init_ = nullptr;
  gl_update_ = nullptr;
  gl_draw_ = nullptr;
}

void GlRender::GlStart(bool glew) {
  if (OnRenderThread()) {
    LogPrint("GlStart ignored on the render thread");
    return;
  }
  std::lock_guard<std::mutex> lock(thread_mutex_);
  if (render_thread_.joinable()) {
    if (running_.load()) {
      LogPrint("GlStart ignored: the render thread is already running");
      return;
    }
    // A loop that was told to stop from its own thread ends after its current frame.
    render_thread_.join();
  }
  // Set here, not by the thread: a close during context creation or GlInit must stick.
  running_.store(true);
  render_thread_ = std::thread(&GlRender::ThreadMain, this, glew);
}

void GlRender::ReleaseWhenThreadEnds(std::shared_ptr<void> holder) {
  std::lock_guard<std::mutex> lock(park_mutex_);
  parked_ = std::move(holder);
}

void GlRender::ThreadMain(bool glew) {
  RenderLoop(glew);
  std::shared_ptr<void> parked;
  {
    std::lock_guard<std::mutex> lock(park_mutex_);
    parked.swap(parked_);
  }
  if (!parked) return;
  {
    // Nobody else holds a released screen, so nobody joins this thread: it lets itself go.
    std::lock_guard<std::mutex> lock(thread_mutex_);
    if (render_thread_.get_id() == std::this_thread::get_id()) render_thread_.detach();
  }
  // The last reference to this screen may go here, after the thread's last use of it.
  parked.reset();
}

void GlRender::GlClose() {
  const auto stopLoop = [this] {
    {
      std::lock_guard<std::mutex> lock(update_mutex_);
      running_.store(false);
    }
    update_cv_.notify_all();
  };
  if (OnRenderThread()) {
    stopLoop();
    LogPrint("GlClose on the render thread: the frame loop ends, the thread is joined later");
    return;
  }
  // The loop is stopped and joined under the lock, which a GlStart on another thread takes
  // too: a start either comes first and is stopped here, or waits and starts afresh. It can
  // never start a second render thread beside the one that is ending, nor restart the loop this
  // close then waits on for ever. The render thread takes this lock only once it has left its
  // loop for a released screen, which nobody closes.
  std::lock_guard<std::mutex> lock(thread_mutex_);
  stopLoop();
  if (render_thread_.joinable()) render_thread_.join();
}

void GlRender::SetCustomUpdate(bool on) {
  {
    std::lock_guard<std::mutex> lock(update_mutex_);
    custom_update_.store(on);
  }
  update_cv_.notify_all();
}

void GlRender::Update(int ms) {
  if (!custom_update_.load()) return;
  {
    std::lock_guard<std::mutex> lock(update_mutex_);
    if (ms <= 0) {
      update_pending_ = true;
    } else {
      update_deadlines_.push_back(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms));
    }
  }
  update_cv_.notify_all();
}

void GlRender::WaitForUpdate() {
  std::unique_lock<std::mutex> lock(update_mutex_);
  for (;;) {
    if (update_pending_ || !running_.load() || !custom_update_.load()) break;
    if (update_deadlines_.empty()) {
      update_cv_.wait(lock);
      continue;
    }
    const auto earliest = *std::min_element(update_deadlines_.begin(), update_deadlines_.end());
    if (std::chrono::steady_clock::now() >= earliest) break;
    update_cv_.wait_until(lock, earliest);
  }
  // One frame answers every request that has come due.
  const auto now = std::chrono::steady_clock::now();
  update_deadlines_.erase(std::remove_if(update_deadlines_.begin(), update_deadlines_.end(),
                                         [now](const auto& t) { return t <= now; }),
                          update_deadlines_.end());
  update_pending_ = false;
}

bool GlRender::RunCallback(const std::function<void()>& callback, const char* name) {
  // A copy, so a callback that replaces or clears the callbacks does not destroy itself.
  const std::function<void()> call = callback;
  try {
    call();
    return true;
  } catch (const std::exception& e) {
    LogPrint("GlRender %s threw: %s", name, e.what());
  } catch (...) {
    LogPrint("GlRender %s threw an unknown exception", name);
  }
  return false;
}

void GlRender::RenderLoop(bool glew) {
  render_id_.store(std::this_thread::get_id());
  GlCreateContext(glew);
  {
    std::lock_guard<std::recursive_mutex> lock(ui_mutex_);
    // Without an init callback now the screen never becomes ready.
    if (gl_init_ && RunCallback(gl_init_, "GlInit")) ready_.store(true);
  }
  do {
    Frame();
    if (running_.load()) std::this_thread::sleep_for(kFramePause);
  } while (running_.load());
  ReleaseContext();
  // A joined thread's id goes to the next thread started; that one is not the render thread.
  render_id_.store(std::thread::id());
}

void GlRender::Frame() {
  if (custom_update_.load()) WaitForUpdate();
  std::lock_guard<std::mutex> frame(frame_mutex_);
  wglMakeCurrent(hdc, hglrc);
  {
    std::lock_guard<std::recursive_mutex> lock(ui_mutex_);
    if (gl_update_) RunCallback(gl_update_, "GlUpdate");
    if (gl_draw_) RunCallback(gl_draw_, "GlDraw");
    if (!children.empty()) {
      try {
        DrawWidgets();
      } catch (const std::exception& e) {
        LogPrint("GlRender widget drawing threw: %s", e.what());
      }
    }
  }
  SwapBuffers(hdc);
  wglMakeCurrent(nullptr, nullptr);
}

void GlRender::ReleaseContext() {
  wglMakeCurrent(nullptr, nullptr);
  if (hglrc) wglDeleteContext(hglrc);
  hglrc = nullptr;
}

void GlRender::GlResize(int width, int height) {
  std::lock_guard<std::recursive_mutex> lock(ui_mutex_);
  if (log_show_.load()) LogPrint("GlResize - width : %d, height : %d", width, height);
  gl_window_width_ = width;
  gl_window_height_ = height;
  if (log_show_.load())
    LogPrint("GlResize - gl_window_width_ : %d, gl_window_height_ : %d", gl_window_width_,
             gl_window_height_);
  size = auto_scale_.WidgetSize(width, height);
  mouse_.SetGlWindowWidth(width);
  mouse_.SetGlWindowHeight(height);
  mouse_.CheckInRect();
  UpdateObjectPos();
}

void GlRender::SetAutoScale(float width, float height, AutoScaleMode mode) {
  std::lock_guard<std::recursive_mutex> lock(ui_mutex_);
  auto_scale_.Set(width, height, mode);
}

AutoScale GlRender::GetAutoScale() const {
  std::lock_guard<std::recursive_mutex> lock(ui_mutex_);
  return auto_scale_;
}

glm::dvec2 GlRender::ScaleFactors() const {
  std::lock_guard<std::recursive_mutex> lock(ui_mutex_);
  return auto_scale_.Factors(static_cast<float>(gl_window_width_),
                             static_cast<float>(gl_window_height_));
}

int GlRender::GetGlWindowWidth() const {
  std::lock_guard<std::recursive_mutex> lock(ui_mutex_);
  return gl_window_width_;
}

int GlRender::GetGlWindowHeight() const {
  std::lock_guard<std::recursive_mutex> lock(ui_mutex_);
  return gl_window_height_;
}

void GlRender::SetGlWindowWidth(int width) {
  std::lock_guard<std::recursive_mutex> lock(ui_mutex_);
  gl_window_width_ = width;
}

void GlRender::SetGlWindowHeight(int height) {
  std::lock_guard<std::recursive_mutex> lock(ui_mutex_);
  gl_window_height_ = height;
}

void GlRender::updateFocus(Widget* widget) {
  std::lock_guard<std::recursive_mutex> lock(ui_mutex_);
  const std::vector<Widget*> old = focus_path_;
  for (Widget* w : old)
    if (w->focused) w->focusEvent(false);
  focus_path_.clear();
  for (Widget* w = widget; w; w = w->parent) focus_path_.push_back(w);
  const std::vector<Widget*> now = focus_path_;
  for (auto it = now.rbegin(); it != now.rend(); ++it) (*it)->focusEvent(true);
}

void GlRender::removeWidget(Widget* widget) {
  if (!widget || widget == this) return;
  std::lock_guard<std::recursive_mutex> lock(ui_mutex_);
  // The focus path lists the focused widget first, so everything up to the widget itself lies
  // inside it.
  const auto at = std::find(focus_path_.begin(), focus_path_.end(), widget);
  if (at != focus_path_.end()) {
    const std::vector<Widget*> dropped(focus_path_.begin(), at + 1);
    focus_path_.erase(focus_path_.begin(), at + 1);
    for (Widget* w : dropped)
      if (w->focused) w->focusEvent(false);
  }
  if (drag_widget_ && IsWithin(drag_widget_, widget)) {
    drag_widget_ = nullptr;
    drag_active_ = false;
  }
  if (widget->parent) {
    std::vector<Widget*>& siblings = widget->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), widget), siblings.end());
    widget->parent = nullptr;
  }
}

void GlRender::DrawWidgets() {
  const int W = gl_window_width_;
  const int H = gl_window_height_;
  glViewport(0, 0, W, H);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, W, 0, H, W, -W);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glPushMatrix();
  glTranslated(0, H, 0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glm::dvec2 f = ScaleFactors();
  // A minimised window or a zero design size: draw unscaled rather than with 0 or infinity.
  if (!AutoScale::Usable(f)) f = glm::dvec2(1.0, 1.0);
  glScaled(f.x, f.y, 1.0);
  Draw(f.x);
  glDisable(GL_BLEND);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glMatrixMode(GL_PROJECTION);
}

void GlRender::GlOrtho(OrthoType type) {
  const double W = gl_window_width_;
  const double H = gl_window_height_;
  const DPoint pan = mouse_.GetPosMove();
  const double z = mouse_.GetZoomLevel();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  switch (type) {
    case Ortho_PanZoom:
      glOrtho(-W / 2 - z * pan.x, W / 2 - z * pan.x, z * pan.y - H / 2, z * pan.y + H / 2, W, -W);
      break;
    case Ortho_Center:
      glOrtho(-W / 2, W / 2, -H / 2, H / 2, W, -W);
      break;
    case Ortho_BottomLeft:
      glOrtho(0, W, 0, H, 1, -1);
      break;
  }
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

bool GlRender::CreatePixelFormat() {
  ReleaseContext();  // a context left from an earlier GlCreateContext on this thread
  PIXELFORMATDESCRIPTOR pfd;
  std::memset(&pfd, 0, sizeof(pfd));
  pfd.nSize = sizeof(PIXELFORMATDESCRIPTOR);
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER | PFD_STEREO_DONTCARE;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 24;
  pfd.cDepthBits = 32;
  pfd.iLayerType = PFD_MAIN_PLANE;
  const int format = ChoosePixelFormat(hdc, &pfd);
  if (format == 0) {
    LogPrint("GlRender: no pixel format for the window");
    return false;
  }
  if (!SetPixelFormat(hdc, format, &pfd)) {
    LogPrint("GlRender: the window's pixel format could not be set");
    return false;
  }
  return true;
}

bool GlRender::CreateContext() {
  hglrc = wglCreateContext(hdc);
  if (!hglrc) {
    LogPrint("GlRender: no GL context for the window");
    return false;
  }
  wglMakeCurrent(hdc, hglrc);
  return true;
}

bool GlRender::CreateGlew() {
  const GLenum status = glewInit();
  if (status != GLEW_OK) {
    LogPrint("GlRender: glewInit failed: %s",
             reinterpret_cast<const char*>(glewGetErrorString(status)));
    return false;
  }
  glewGetExtension("GL_EXT_texture3D");
  return true;
}

void GlRender::GlCreateContext(bool glew) {
  // A window keeps the pixel format an earlier screen set on it, so a context may still come
  // after a failed format step; GLEW needs the context.
  CreatePixelFormat();
  if (CreateContext() && glew) CreateGlew();
}

void GlRender::GlPaint(HDC paintDc) {
  if (running_.load()) {
    LogPrint("GlPaint ignored: the render thread draws this screen");
    return;
  }
  std::lock_guard<std::recursive_mutex> lock(ui_mutex_);
  HGLRC context = wglCreateContext(hdc);
  if (!context) {
    LogPrint("GlRender: no GL context for the window");
    return;
  }
  wglMakeCurrent(hdc, context);
  if (gl_update_) RunCallback(gl_update_, "GlUpdate");
  if (gl_draw_) RunCallback(gl_draw_, "GlDraw");
  DrawWidgets();
  SwapBuffers(paintDc);
  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(context);
}
