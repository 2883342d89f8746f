// What the toolkit's frame benchmarks share: a window whose screen has its GL context current
// on the benchmark's thread, and the plain rectangle that is their baseline widget.
#pragma once

#include <GL/glew.h>

#include "gl_render.h"
#include "win32.h"

// A plain rectangle: what a frame would cost with no widget logic or text.
class BaselineRect : public Widget {
 public:
  explicit BaselineRect(Widget* parent) : Widget(parent) {}
  void Draw(double scale) override {
    glColor4f(0.2f, 0.3f, 0.4f, 1.0f);
    GlRender::DrawFilledRectangle(static_cast<float>(position.x), static_cast<float>(-position.y),
                                  static_cast<float>(size.x), static_cast<float>(size.y));
    Widget::Draw(scale);
  }
};

// A top-level window of width x height with a screen on it, its context made current here.
struct BenchScreen {
  BenchScreen(int width, int height) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = u"gx_bench_window";
    RegisterClassW(&wc);  // a second screen finds the class registered already
    hwnd = CreateWindowExW(0, u"gx_bench_window", u"bench", WS_POPUP | WS_VISIBLE, 0, 0, width,
                           height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!hwnd) return;
    screen.Create(hwnd);
    screen.GlCreateContext(true);
    screen.GlResize(width, height);
    ok = glGetString(GL_VERSION) != nullptr;
  }
  ~BenchScreen() {
    if (hwnd) DestroyWindow(hwnd);
  }
  BenchScreen(const BenchScreen&) = delete;
  BenchScreen& operator=(const BenchScreen&) = delete;

  GlRender screen;
  HWND hwnd = nullptr;
  bool ok = false;
};
