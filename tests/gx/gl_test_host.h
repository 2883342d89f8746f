// A small host for window tests: a platform window, an SOpenGl subclass whose hooks clear the
// frame and count themselves, and widgets that fill rectangles or read the frame back.
#pragma once

#include <GL/glew.h>

#include <atomic>
#include <mutex>
#include <tuple>
#include <vector>

#include "SOpenGl.h"
#include "frame_probe.h"
#include "gl_render.h"
#include "gx_gl.h"
#include "screen_fixture.h"
#include "win32.h"

// A visible top-level window of the platform layer that uses SOpenGl's window procedure.
class TestWindow {
 public:
  TestWindow(int width, int height, SOpenGl* object) {
    static const ATOM registered = [] {
      WNDCLASSW wc = {};
      wc.lpfnWndProc = SOpenGl::GlWindowProc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = u"gx_test_window";
      return RegisterClassW(&wc);
    }();
    (void)registered;
    hwnd = CreateWindowExW(0, u"gx_test_window", u"gx test", WS_POPUP | WS_VISIBLE, 0, 0, width,
                           height, nullptr, nullptr, GetModuleHandleW(nullptr), object);
  }
  ~TestWindow() {
    if (hwnd) DestroyWindow(hwnd);
  }
  HWND hwnd = nullptr;
};

// Fills its rectangle with one colour, then draws its children.
class FillWidget : public Widget {
 public:
  FillWidget(Widget* parent, glm::ivec2 pos, glm::ivec2 sz, Color c) : Widget(parent), color(c) {
    position = pos;
    size = sz;
  }
  void Draw(double scale) override {
    glColor4f(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
    GlRender::DrawFilledRectangle(static_cast<float>(position.x), static_cast<float>(-position.y),
                                  static_cast<float>(size.x), static_cast<float>(size.y));
    Widget::Draw(scale);
  }
  Color color;
};

class TestHost : public SOpenGl {
 public:
  ~TestHost() override { Delete_GL(); }

  void GlInit() override {
    initThread = std::this_thread::get_id();
    contextInInit = glGetString(GL_VERSION) != nullptr;
    ++inits;
  }
  void GlUpdate() override { ++updates; }
  void GlDraw() override {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    sizeSeenByDraw = windowSize;
    ++draws;
  }
  void OnGlKeyEvent(KeyEvent event, int x, int y, int delta) override {
    std::lock_guard<std::mutex> lock(keysMutex);
    keys.emplace_back(event, x, y, delta);
  }

  GlRender* Screen() const { return Get(); }

  std::atomic<int> inits{0}, updates{0}, draws{0};
  std::thread::id initThread;
  bool contextInInit = false;
  Size2D sizeSeenByDraw{0, 0};
  std::mutex keysMutex;
  std::vector<std::tuple<KeyEvent, int, int, int>> keys;
};

// A host with its window, started and sized. The screen goes before the window it draws on.
struct Hosted {
  TestHost host;
  TestWindow window;
  Hosted(int w, int h) : window(w, h, &host) {
    host.Create(window.hwnd, true);
    host.GlResize(w, h);
  }
  ~Hosted() { host.Delete_GL(); }
  bool Ready() {
    if (!window.hwnd || !host.Screen()) return false;
    return WaitUntil([&] { return host.Screen()->IsReady() && host.draws.load() >= 2; });
  }
};
