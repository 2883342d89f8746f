// A GL context of the calling thread's own on a window, current while the object lives: another
// context beside a screen's, or the first one of the process.
#pragma once

#include "win32.h"

class ThreadGlContext {
 public:
  explicit ThreadGlContext(HWND window) : window_(window), dc_(GetDC(window)) {
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof(pfd);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.cColorBits = 24;
    SetPixelFormat(dc_, ChoosePixelFormat(dc_, &pfd), &pfd);
    context_ = wglCreateContext(dc_);
    current_ = context_ && wglMakeCurrent(dc_, context_);
  }
  ~ThreadGlContext() {
    wglMakeCurrent(nullptr, nullptr);
    if (context_) wglDeleteContext(context_);
    ReleaseDC(window_, dc_);
  }
  ThreadGlContext(const ThreadGlContext&) = delete;
  ThreadGlContext& operator=(const ThreadGlContext&) = delete;
  bool current() const { return current_; }

 private:
  HWND window_;
  HDC dc_;
  HGLRC context_ = nullptr;
  bool current_ = false;
};
