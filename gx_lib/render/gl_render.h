// A GL screen: the root widget of one window's widget tree, owner of the window's GL context and
// of the render thread that draws it.
//
// Threads: the render thread creates the context, runs the init callback once and then draws
// frames. Every other operation runs on host or window threads and is serialised with the
// frames by the screen's recursive UI lock (UiLock): the render thread holds it around the
// callbacks and the widget drawing, never across the buffer swap or the pause between frames.
// Lock order: frame_mutex_, then the UI lock, then the toolkit registry.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "auto_scale.h"
#include "gl_mouse.h"
#include "gx_export.h"
#include "widget.h"
#include "win32.h"

class GlObject;

class GX_API GlRender : public Widget {
 public:
  enum OrthoType : int {
    Ortho_PanZoom = 0,
    Ortho_Center = 1,
    Ortho_BottomLeft = 2,
  };

  GlRender();
  // Closes and joins the render thread unless called on it; releases the device context.
  ~GlRender() override;

  bool keyboardCharacterEvent(unsigned int code) override;
  bool keyboardEvent(int key, int scancode, int action, int modifiers) override;
  virtual void GlInit() {}
  virtual void GlUpdate() {}
  virtual void GlDraw() {}
  // Routes one input event into the screen (caller's thread); ignored until the screen is ready.
  virtual void KeyEventFuncs(KeyEvent event, DPoint point, short value);

  // Window and device context; a window given again replaces the earlier one. Ignored while
  // the render thread runs.
  void Create(HWND window);
  void SetCallBackGlInit(const std::function<void()>& callback);
  void SetCallBackGlUpdate(const std::function<void()>& callback);
  void SetCallBackGlDraw(const std::function<void()>& callback);
  void CallbackFunctionClear();

  // Starts the render thread; ignored while one runs. A start that meets a close on another
  // thread waits for it, then starts: one render thread at a time.
  void GlStart(bool glew);
  // Ends and joins the render thread. On the render thread itself it only ends the frame loop.
  void GlClose();
  // How a screen released on its own render thread goes: holder (which owns the screen) is kept
  // until the thread has left its frame loop and released there, after the thread's last use of
  // the screen. Render thread.
  void ReleaseWhenThreadEnds(std::shared_ptr<void> holder);
  void SetCustomUpdate(bool on);
  // Custom-update mode only: a frame now (ms <= 0) or once ms milliseconds have passed.
  void Update(int ms);
  void GlResize(int width, int height);
  void SetAutoScale(float width, float height, AutoScaleMode mode);
  AutoScale GetAutoScale() const;
  // The drawing and input factors for the current window size.
  glm::dvec2 ScaleFactors() const;

  int GetGlWindowWidth() const;
  int GetGlWindowHeight() const;
  void SetGlWindowWidth(int width);
  void SetGlWindowHeight(int height);

  void updateFocus(Widget* widget);
  // Takes a widget out of the tree before it is destroyed: it leaves its parent's children and
  // the focus path, and stops being the drag widget (with its descendants).
  void removeWidget(Widget* widget);

  void DrawWidgets();
  void GlOrtho(OrthoType type);
  // The render thread's start-up steps; each reports its own failure in one console line.
  bool CreatePixelFormat();
  bool CreateContext();
  static bool CreateGlew();
  void GlCreateContext(bool glew);
  // One frame drawn on the calling thread with a context of its own; refused while the render
  // thread runs.
  void GlPaint(HDC paintDc);

  // Input routing.
  bool mouseButtonCallbackEvent(int button, int action, int modifiers);
  bool cursorPosCallbackEvent(double x, double y);
  static bool CheckSysEvent(short code);

  // Image objects.
  // Fill an object's pixels, image width and image height from a file, rows in the images'
  // shared layout; a file that cannot be read leaves the object unchanged. No GL calls.
  static void GlLoadTexturePng(const char* path, GlObject* object);  // any decodable file
  static void GlLoadTextureBmp(const char* path, GlObject* object);  // uncompressed BMP only
  void GlAddOjbect(GlObject* object);
  void UpdateObjectPos();
  void CheckObject();
  void CheckMoveObject();

  // Drawing primitives: GL units with y upwards, rectangles hanging down from their top edge.
  static void DrawRectangle(float x, float y, float w, float h);
  static void DrawFilledRectangle(float x, float y, float w, float h);
  static void DrawCircle(float x, float y);
  static void DrawRoundedRectangle(float x, float y, float w, float h, float r);
  static void DrawRoundedRectangleFill(float x, float y, float w, float h, float r);
  static void DrawEllipse(int x, int y, int w, int h, int r, bool fill);

  std::recursive_mutex& UiLock() const { return ui_mutex_; }
  bool IsReady() const { return ready_.load(); }
  bool IsRunning() const { return running_.load(); }
  bool OnRenderThread() const { return std::this_thread::get_id() == render_id_.load(); }
  void SetLogShow(bool on) { log_show_.store(on); }
  bool GetLogShow() const { return log_show_.load(); }
  HWND GetHWND() const { return hwnd; }
  GlMouse& Mouse() { return mouse_; }
  const std::vector<Widget*>& FocusPath() const { return focus_path_; }
  Widget* DragWidget() const { return drag_widget_; }

 private:
  // The render thread: the loop, then the release of a parked holder.
  void ThreadMain(bool glew);
  void RenderLoop(bool glew);
  void Frame();
  void WaitForUpdate();
  // Runs a callback on the render thread; a throw is reported, never let out.
  bool RunCallback(const std::function<void()>& callback, const char* name);
  void ReleaseContext();

  std::atomic<bool> log_show_;
  std::atomic<bool> ready_;
  std::mutex frame_mutex_;
  AutoScale auto_scale_;
  std::atomic<bool> custom_update_;

  bool drag_active_;
  glm::ivec2 mouse_pos_;
  int mouse_state_;
  int modifiers_;
  Widget* drag_widget_;
  std::vector<Widget*> focus_path_;

  // Custom-update wake-ups: a pending frame, or the earliest deadline of a delayed update.
  std::condition_variable update_cv_;
  std::mutex update_mutex_;
  bool update_pending_;
  std::vector<std::chrono::steady_clock::time_point> update_deadlines_;

  std::function<void()> gl_init_;
  std::function<void()> gl_update_;
  std::function<void()> gl_draw_;
  GlMouse mouse_;

  // Guards render_thread_ between GlStart, GlClose and destruction; held across a close's join.
  std::mutex thread_mutex_;
  std::thread render_thread_;
  std::atomic<std::thread::id> render_id_;
  std::mutex park_mutex_;
  std::shared_ptr<void> parked_;  // guarded by park_mutex_

  std::vector<GlObject*> objects_;
  HWND hwnd;
  HDC hdc;
  HGLRC hglrc;
  std::atomic<bool> running_;
  int gl_window_width_;
  int gl_window_height_;

  mutable std::recursive_mutex ui_mutex_;
};
