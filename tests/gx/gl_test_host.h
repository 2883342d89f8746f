// A small host for window tests: a platform window, an SOpenGl subclass whose hooks clear the
// frame and count themselves, and widgets that fill rectangles or read the frame back.
#pragma once

#include <GL/glew.h>

#include <atomic>
#include <mutex>
#include <tuple>
#include <vector>

#include "SOpenGl.h"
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

// Drawn last, it reads back what the frame has drawn so far (rows bottom first, RGB).
class ProbeWidget : public Widget {
 public:
  explicit ProbeWidget(Widget* parent) : Widget(parent) {}
  void Draw(double) override {
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    std::vector<unsigned char> pixels(static_cast<size_t>(vp[2]) * vp[3] * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, vp[2], vp[3], GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    std::lock_guard<std::mutex> lock(mutex_);
    width_ = vp[2];
    height_ = vp[3];
    pixels_.swap(pixels);
    ++captures_;
  }
  // Waits for two more frames, so the capture reflects every change made before the call.
  bool Fresh() {
    const int target = Captures() + 2;
    return WaitUntil([&] { return Captures() >= target; });
  }
  int Captures() {
    std::lock_guard<std::mutex> lock(mutex_);
    return captures_;
  }
  // Colour at window pixel (x, y), y from the top; (-1, -1, -1) outside the capture.
  std::tuple<int, int, int> At(int x, int y) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {-1, -1, -1};
    const size_t i = (static_cast<size_t>(height_ - 1 - y) * width_ + x) * 3;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
  }

 private:
  std::mutex mutex_;
  std::vector<unsigned char> pixels_;
  int width_ = 0;
  int height_ = 0;
  int captures_ = 0;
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
