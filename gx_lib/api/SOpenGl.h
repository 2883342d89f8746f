// Host-side screen class: a host derives from SOpenGl, implements the four hooks and opens the
// screen on one of its windows with Create. SOpenGl_Interface is the base of objects that are
// handed the SOpenGl that owns them.
#pragma once

#include <atomic>
#include <glm/vec2.hpp>
#include <mutex>

#include "gx_export.h"
#include "gx_key_event.h"
#include "gx_types.h"
#include "win32.h"

class gxGL;
class Widget;
using gxUi = Widget;
class SControl;

class GX_API SOpenGl {
 public:
  SOpenGl();
  SOpenGl(const SOpenGl&) = delete;
  SOpenGl& operator=(const SOpenGl&) = delete;

  // Hooks, in this slot order. GlInit runs once on the render thread with the context current;
  // GlUpdate and GlDraw run every frame on the render thread; OnGlKeyEvent runs on the thread
  // that called GlKeyEvent, after the screen has routed the event and with no toolkit lock held.
  virtual void GlInit() = 0;
  virtual void GlUpdate() = 0;
  virtual void GlDraw() = 0;
  virtual void OnGlKeyEvent(KeyEvent event, int x, int y, int delta) = 0;
  // A derived class calls Delete_GL first in its own destructor: until then the render thread
  // keeps calling its hooks.
  virtual ~SOpenGl();

  // Opens a screen on hwnd and starts its render thread; returns without waiting for GlInit.
  // Refused while this object already holds a screen, and for a null window.
  void Create(HWND hwnd, bool glew);
  // A registered screen without window, callbacks or render thread.
  void CreateSub(HWND hwnd);
  // Detaches the window this object's GlWindowProc serves (waiting for a message it is
  // handling), stops and joins the render thread, then unregisters the screen; no hook runs
  // afterwards. A later Create on that window attaches it again. Not under the UI lock.
  void Delete_GL();

  gxGL* Get() const { return gl; }
  gxUi* GetDC() const;
  HWND GetHWND() const;
  Size2D GetWindowSize() const;

  void GlResize(int width, int height);
  void GlUpdateData(int ms);
  void GlKeyEvent(KeyEvent event, int x, int y, int delta);
  void SetScale(float width, float height, AutoScaleMode mode);
  double GetScaleX(float width, float height) const;
  double GetScaleY(float width, float height) const;
  static int LockEscEnter(MSG* msg);
  void UpdateControlBounds(SControl& control, glm::dvec2 scale, double fontFactor);

  // The screen's UI lock, for host code that changes widgets or state its hooks read (the hooks
  // already run under it). Never hold it across a popup menu's modal loop, an SDK call or a
  // thread join. Holds nothing without a screen.
  std::unique_lock<std::recursive_mutex> LockUi() const;

  // A window procedure for windows created with this object as their creation parameter.
  static LRESULT CALLBACK GlWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  // Read by input and window threads while Create and Delete_GL write it.
  std::atomic<gxGL*> gl;
  Size2D windowSize;

 private:
  // Takes this object out of its window's GWLP_USERDATA and waits for the window procedure's
  // calls into it that are running on other threads.
  void DetachWindow();
  // Puts it back when hwnd is the window this object was created with.
  void AttachWindow(HWND hwnd);

  // Guarded by the window-link mutex of GlWindowProc: the window made with this object as its
  // creation parameter (until it is destroyed), and whether its GWLP_USERDATA points here.
  HWND proc_window_;
  bool proc_linked_;
};

class GX_API SOpenGl_Interface {
 public:
  SOpenGl_Interface() {}
  SOpenGl_Interface(const SOpenGl_Interface&) {}
  SOpenGl_Interface& operator=(const SOpenGl_Interface&) { return *this; }
  virtual ~SOpenGl_Interface() {}
  virtual void SetOwner(SOpenGl* owner) = 0;
};
