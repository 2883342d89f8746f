// Screens on real platform windows (Xvfb, Mesa): hooks, drawing checked by reading pixels back,
// primitives through GL feedback, and the host class's window procedure.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <glm/vec4.hpp>
#include <limits>
#include <memory>

#include "SControl.h"
#include "gl_object.h"
#include "gl_test_host.h"
#include "gx_gl_api.h"
#include "window_test_seam.h"

namespace {

using Rgb = std::tuple<int, int, int>;
const Rgb kRed{255, 0, 0};
const Rgb kBlack{0, 0, 0};

TEST(GlScreen, HostOpensAScreenOnALayerWindowAndItsHooksDraw) {
  Hosted h(320, 240);
  ASSERT_NE(h.window.hwnd, nullptr);
  ASSERT_TRUE(h.Ready());
  EXPECT_EQ(h.host.inits.load(), 1);
  EXPECT_NE(h.host.initThread, std::this_thread::get_id());
  EXPECT_TRUE(h.host.contextInInit);
  EXPECT_GT(h.host.updates.load(), 0);
  EXPECT_EQ(h.host.GetHWND(), h.window.hwnd);

  std::unique_ptr<FillWidget> fill;
  std::unique_ptr<ProbeWidget> probe;
  {
    auto lock = h.host.LockUi();
    fill = std::make_unique<FillWidget>(h.host.GetDC(), glm::ivec2(20, 30), glm::ivec2(60, 40),
                                        Color(255, 0, 0, 255));
    probe = std::make_unique<ProbeWidget>(h.host.GetDC());
  }
  ASSERT_TRUE(probe->Fresh());
  EXPECT_EQ(probe->At(50, 50), kRed);
  EXPECT_EQ(probe->At(10, 50), kBlack);
  EXPECT_EQ(h.host.sizeSeenByDraw.width, 320.0);
  EXPECT_EQ(h.host.sizeSeenByDraw.height, 240.0);

  h.host.Delete_GL();
  EXPECT_EQ(h.host.Get(), nullptr);
  const int draws = h.host.draws.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(h.host.draws.load(), draws);
}

TEST(GlScreen, WidgetsLandWhereAutoScalePutsThem) {
  struct Case {
    const char* what;
    float designW, designH;
    int mode;
    glm::ivec2 window;
    glm::ivec2 pos, size;        // design units
    std::vector<glm::ivec2> in;  // window pixels, y from the top
    std::vector<glm::ivec2> out;
  };
  const Case cases[] = {
      {"no scaling",
       100,
       100,
       AutoScale_None,
       {400, 300},
       {50, 40},
       {100, 60},
       {{52, 42}, {147, 97}},
       {{47, 70}, {153, 70}, {100, 37}, {100, 103}}},
      {"stretch doubles both axes",
       200,
       150,
       AutoScale_Stretch,
       {400, 300},
       {50, 40},
       {100, 60},
       {{102, 82}, {297, 197}},
       {{97, 150}, {303, 150}, {200, 77}, {200, 203}}},
      {"fit width uses the width factor twice",
       200,
       100,
       AutoScale_FitWidth,
       {400, 300},
       {50, 40},
       {100, 60},
       {{102, 82}, {297, 197}},
       {{97, 150}, {303, 150}, {200, 203}}},
      {"fit height uses the height factor twice",
       400,
       150,
       AutoScale_FitHeight,
       {400, 300},
       {50, 40},
       {100, 60},
       {{102, 82}, {297, 197}},
       {{97, 150}, {303, 150}, {200, 203}}},
      {"stretch of a 1920.7 x 1080 design onto 800 x 600",
       1920.7f,
       1080,
       AutoScale_Stretch,
       {800, 600},
       {960, 540},
       {480, 270},
       {{402, 302}, {597, 447}, {500, 375}},
       {{397, 375}, {602, 375}, {500, 297}, {500, 453}}},
      {"an unknown mode draws unscaled",
       200,
       150,
       7,
       {400, 300},
       {50, 40},
       {100, 60},
       {{52, 42}, {147, 97}},
       {{153, 70}, {100, 103}}},
  };
  Hosted h(800, 600);
  ASSERT_TRUE(h.Ready());
  std::unique_ptr<FillWidget> fill;
  std::unique_ptr<ProbeWidget> probe;
  {
    auto lock = h.host.LockUi();
    fill = std::make_unique<FillWidget>(h.host.GetDC(), glm::ivec2(0, 0), glm::ivec2(0, 0),
                                        Color(255, 0, 0, 255));
    probe = std::make_unique<ProbeWidget>(h.host.GetDC());
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      auto lock = h.host.LockUi();
      h.host.SetScale(c.designW, c.designH, static_cast<AutoScaleMode>(c.mode));
      h.host.GlResize(c.window.x, c.window.y);
      fill->position = c.pos;
      fill->size = c.size;
    }
    ASSERT_TRUE(probe->Fresh());
    for (const glm::ivec2& p : c.in) EXPECT_EQ(probe->At(p.x, p.y), kRed) << p.x << "," << p.y;
    for (const glm::ivec2& p : c.out) EXPECT_EQ(probe->At(p.x, p.y), kBlack) << p.x << "," << p.y;
  }
  // The screen's widget size follows the last column of the scaling table.
  h.host.SetScale(1920.7f, 1080, AutoScale_Stretch);
  h.host.GlResize(800, 600);
  EXPECT_EQ(h.host.Screen()->size, glm::ivec2(1920, 1080));
  h.host.SetScale(1920.7f, 1080, AutoScale_None);
  h.host.GlResize(800, 600);
  EXPECT_EQ(h.host.Screen()->size, glm::ivec2(800, 600));
}

// Vertices that a primitive sends, in window coordinates, read through GL feedback mode.
struct Feedback {
  struct Shape {
    GLint kind;  // GL_POLYGON_TOKEN or GL_LINE_TOKEN
    std::vector<glm::vec2> vertices;
  };
  std::vector<Shape> shapes;

  static Feedback Of(const std::function<void()>& draw) {
    std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_2D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint n = glRenderMode(GL_RENDER);
    Feedback f;
    for (GLint i = 0; i < n;) {
      const GLint token = static_cast<GLint>(buffer[i++]);
      Shape s;
      int count = 0;
      if (token == GL_POLYGON_TOKEN) {
        s.kind = GL_POLYGON_TOKEN;
        count = static_cast<int>(buffer[i++]);
      } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
        s.kind = GL_LINE_TOKEN;
        count = 2;
      } else {
        s.kind = token;
        count = token == GL_POINT_TOKEN ? 1 : 0;
      }
      for (int k = 0; k < count; ++k, i += 2) s.vertices.emplace_back(buffer[i], buffer[i + 1]);
      f.shapes.push_back(s);
    }
    return f;
  }
  size_t Count(GLint kind) const {
    size_t n = 0;
    for (const Shape& s : shapes) n += s.kind == kind;
    return n;
  }
  glm::vec4 Bounds() const {  // min x, min y, max x, max y
    glm::vec4 b(1e9f, 1e9f, -1e9f, -1e9f);
    for (const Shape& s : shapes)
      for (const glm::vec2& v : s.vertices)
        b = glm::vec4(std::min(b.x, v.x), std::min(b.y, v.y), std::max(b.z, v.x),
                      std::max(b.w, v.y));
    return b;
  }
};

TEST(GlScreen, PrimitivesSendTheirVertices) {
  struct Result {
    Feedback outline, fill, rounded, ellipse, ellipseNarrow, roundedNarrow, circle;
  };
  std::promise<Result> done;
  std::atomic<bool> once{false};
  Hosted h(400, 300);
  ASSERT_TRUE(h.Ready());
  gxGL* gl = h.host.Get();
  std::function<void()> measure = [&] {
    if (once.exchange(true)) return;
    glViewport(0, 0, 400, 300);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 400, 0, 300, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    Result r;
    r.outline = Feedback::Of([] { GlRender::DrawRectangle(10, 50, 20, 30); });
    r.fill = Feedback::Of([] { GlRender::DrawFilledRectangle(10, 50, 20, 30); });
    r.rounded = Feedback::Of([] { GlRender::DrawRoundedRectangle(0, 100, 40, 20, 50); });
    r.ellipse = Feedback::Of([] { GlRender::DrawEllipse(100, 200, 41, 100, 30, true); });
    r.roundedNarrow = Feedback::Of([] { GlRender::DrawRoundedRectangle(100, 200, 41, 100, 30); });
    r.ellipseNarrow = Feedback::Of([] { GlRender::DrawEllipse(100, 200, 41, 100, 30, false); });
    glTranslatef(100, 100, 0);
    r.circle = Feedback::Of([] { GlRender::DrawCircle(10, 20); });
    done.set_value(r);
  };
  gxGL_SetCallBack_GlDraw(gl, &measure);
  auto future = done.get_future();
  ASSERT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  const Result r = future.get();

  auto expectBounds = [](const Feedback& f, glm::vec4 b) {
    const glm::vec4 got = f.Bounds();
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], b[i], 0.01) << i;
  };
  // Rectangles hang down from their top edge y.
  EXPECT_EQ(r.outline.Count(GL_LINE_TOKEN), 4u);
  expectBounds(r.outline, glm::vec4(10, 20, 30, 50));
  EXPECT_GE(r.fill.Count(GL_POLYGON_TOKEN), 1u);  // the pipeline may split it into triangles
  expectBounds(r.fill, glm::vec4(10, 20, 30, 50));

  // The radius 50 is clamped to half the width (20), then to half the height (10): a closed
  // outline of 360 vertices inside the 40 x 20 rectangle.
  EXPECT_EQ(r.rounded.Count(GL_LINE_TOKEN), 360u);
  expectBounds(r.rounded, glm::vec4(0, 80, 40, 100));

  // Width 41: the ellipse clamps the radius to the integer half 20, the rounded rectangle to
  // 20.5, so the ellipse's outline is half a unit narrower on each side.
  EXPECT_NEAR(r.ellipseNarrow.Bounds().x, 100.5, 0.01);
  EXPECT_NEAR(r.ellipseNarrow.Bounds().z, 140.5, 0.01);
  EXPECT_NEAR(r.roundedNarrow.Bounds().x, 100.0, 0.01);
  EXPECT_NEAR(r.roundedNarrow.Bounds().z, 141.0, 0.01);
  EXPECT_GE(r.ellipse.Count(GL_POLYGON_TOKEN), 1u);
  EXPECT_EQ(r.ellipse.Count(GL_LINE_TOKEN), 0u);

  // The circle of radius 3 is drawn around the point mapped through the modelview matrix.
  EXPECT_EQ(r.circle.Count(GL_LINE_TOKEN), 72u);
  const glm::vec4 cb = r.circle.Bounds();
  EXPECT_NEAR((cb.x + cb.z) / 2, 110, 0.05);
  EXPECT_NEAR((cb.y + cb.w) / 2, 120, 0.05);
  EXPECT_NEAR(cb.z - cb.x, 6, 0.05);
}

TEST(GlScreen, HostClassOperations) {
  TestHost host;
  // Without a screen.
  EXPECT_EQ(host.GetScaleX(1920, 1080), 1.0);
  EXPECT_EQ(host.GetHWND(), nullptr);
  host.GlResize(10, 10);
  EXPECT_EQ(host.GetWindowSize().width, 0.0);
  host.GlKeyEvent(KeyEvent_LButtonDown, 1, 2, 3);
  ASSERT_EQ(host.keys.size(), 1u);  // the input hook runs even without a screen
  host.Create(nullptr, true);       // no window: no screen, no context on the desktop
  EXPECT_EQ(host.Get(), nullptr);

  host.CreateSub(nullptr);
  ASSERT_NE(host.Get(), nullptr);
  struct ScaleCase {
    float w, h;
    AutoScaleMode mode;
    double x, y;
  };
  const ScaleCase scales[] = {{960, 540, AutoScale_FitHeight, 2.0, 2.0},
                              {1920, 540, AutoScale_Stretch, 1.0, 2.0},
                              {1920, 1080, AutoScale_FitWidth, 1.0, 1.0},
                              {960, 540, AutoScale_None, 1.0, 1.0}};
  for (const ScaleCase& c : scales) {
    host.SetScale(c.w, c.h, c.mode);
    EXPECT_DOUBLE_EQ(host.GetScaleX(1920, 1080), c.x) << c.mode;
    EXPECT_DOUBLE_EQ(host.GetScaleY(1920, 1080), c.y) << c.mode;
  }

  struct MsgCase {
    UINT message;
    WPARAM key;
    int locked;
  };
  const MsgCase msgs[] = {{WM_KEYDOWN, VK_RETURN, 1},
                          {WM_KEYDOWN, VK_ESCAPE, 1},
                          {WM_KEYUP, VK_ESCAPE, 0},
                          {WM_KEYDOWN, 'A', 0}};
  for (const MsgCase& c : msgs) {
    MSG m = {};
    m.message = c.message;
    m.wParam = c.key;
    EXPECT_EQ(SOpenGl::LockEscEnter(&m), c.locked);
  }
  EXPECT_EQ(SOpenGl::LockEscEnter(nullptr), 0);

  Widget w(host.GetDC());
  w.basePosition = {101, 51};
  w.baseSize = {30, 21};
  w.textFontSize = 15;
  SControl control(&w);
  host.UpdateControlBounds(control, glm::dvec2(0.5, 0.5), 0);
  EXPECT_EQ(w.position, glm::ivec2(50, 25));
  EXPECT_EQ(w.size, glm::ivec2(15, 10));
  EXPECT_EQ(w.textFontSize, 15);
  host.UpdateControlBounds(control, glm::dvec2(0.75, 0.5), 20);
  EXPECT_EQ(w.textFontSize, 15);
  SControl empty;
  host.UpdateControlBounds(empty, glm::dvec2(2, 2), 20);  // nothing to do

  gxGL* first = host.Get();
  host.CreateSub(nullptr);  // refused: one object, one screen
  EXPECT_EQ(host.Get(), first);
  host.Screen()->removeWidget(&w);
  host.Delete_GL();
  EXPECT_EQ(host.Get(), nullptr);
}

// Scales a host sets can put sizes and points far beyond an int; each conversion stops at a
// billion design units or pixels, as pointer input does, and NaN counts as 0.
TEST(GlScreen, HostSetScalesBeyondAnyWindowConvertAtTheLimit) {
  constexpr int kLimit = 1000000000;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct SizeCase {
    const char* what;
    float w, h;
    glm::ivec2 size;
  };
  const SizeCase sizes[] = {
      {"huge design size", 1e20f, 1e20f, {kLimit, kLimit}},
      {"huge negative width", -1e20f, 5.5f, {-kLimit, 5}},
      {"no width at all", nan, 7.9f, {0, 7}},
  };
  for (const SizeCase& c : sizes) {
    SCOPED_TRACE(c.what);
    gxGL screen;
    screen.SetAutoScale(c.w, c.h, AutoScale_Stretch);
    screen.GlResize(800, 600);
    EXPECT_EQ(screen.size, c.size);
  }

  TestHost host;
  host.CreateSub(nullptr);
  ASSERT_NE(host.Get(), nullptr);
  Widget w(host.GetDC());
  w.basePosition = {3, 4};
  w.baseSize = {30, 21};
  SControl control(&w);
  host.UpdateControlBounds(control, glm::dvec2(1e20, -1e20), 1e20);
  EXPECT_EQ(w.position, glm::ivec2(kLimit, -kLimit));
  EXPECT_EQ(w.size, glm::ivec2(kLimit, -kLimit));
  EXPECT_EQ(w.textFontSize, kLimit);
  host.Screen()->removeWidget(&w);
  host.Delete_GL();

  // A press at window pixel (5, 5) of a design 1e20 wide lands at the limit: an object placed
  // there takes it.
  gxGL screen;
  GlObject far(10, 10, kLimit - 5, kLimit - 5, false, 0);
  screen.GlAddOjbect(&far);
  screen.SetAutoScale(1e20f, 1e20f, AutoScale_Stretch);
  ASSERT_TRUE(StartHeadless(screen, 800, 600));
  EXPECT_EQ(far.y, 600 - (kLimit - 5));
  screen.KeyEventFuncs(KeyEvent_LButtonDown, DPoint(5, 5), 0);
  EXPECT_TRUE(far.checked);
  screen.GlClose();
}

TEST(GlScreen, WindowProcedureFeedsTheHost) {
  Hosted h(320, 240);
  ASSERT_TRUE(h.Ready());
  const HWND hwnd = h.window.hwnd;
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&h.host));

  SendMessageW(hwnd, WM_SIZE, 0, MAKELPARAM(300, 200));
  EXPECT_EQ(h.host.GetWindowSize().width, 300.0);
  EXPECT_EQ(h.host.GetWindowSize().height, 200.0);
  EXPECT_EQ(
      SendMessageW(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, 0)), 1);
  EXPECT_EQ(SendMessageW(hwnd, WM_ERASEBKGND, 0, 0), 0);

  h.host.Screen()->Mouse().SetZoomLevel(2.0);
  {
    std::lock_guard<std::mutex> lock(h.host.keysMutex);
    h.host.keys.clear();
  }
  SendMessageW(hwnd, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 20));
  SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(-5, 7));
  SendMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(30, 40));
  SendMessageW(hwnd, WM_MBUTTONDOWN, 0, MAKELPARAM(1, 1));  // logged only
  // The screen takes the delta's low 16 bits (a back notch); the hook gets it unchanged.
  h.host.GlKeyEvent(KeyEvent_MouseWheel, 0, 0, 65536 - 120);
  EXPECT_NEAR(h.host.Screen()->Mouse().GetZoomLevel(), 1.52, 1e-9);
  using K = std::tuple<KeyEvent, int, int, int>;
  const std::vector<K> expected = {
      K{KeyEvent_LButtonDown, 10, 20, 0}, K{KeyEvent_MouseMove, -5, 7, 0},
      K{KeyEvent_MouseWheel, 30, 40, -120}, K{KeyEvent_MouseWheel, 0, 0, 65536 - 120}};
  {
    std::lock_guard<std::mutex> lock(h.host.keysMutex);
    EXPECT_EQ(h.host.keys, expected);
  }
  h.host.Create(hwnd, true);  // refused while the screen is held
  EXPECT_EQ(h.host.inits.load(), 1);
}

TEST(GlScreen, DestroyedHostLeavesNoPointerInItsWindow) {
  auto host = std::make_unique<TestHost>();
  TestWindow window(64, 64, host.get());
  host->Create(window.hwnd, false);
  ASSERT_NE(host->Screen(), nullptr);
  ASSERT_TRUE(WaitUntil([&] { return host->Screen()->IsReady(); }));
  host.reset();
  EXPECT_EQ(GetWindowLongPtrW(window.hwnd, GWLP_USERDATA), 0);
  // Messages to the window now reach no object.
  SendMessageW(window.hwnd, WM_LBUTTONDOWN, 0, MAKELPARAM(1, 1));
  SendMessageW(window.hwnd, WM_SIZE, 0, MAKELPARAM(10, 10));
}

// A host whose input hook counts the calls that come once its destructor has begun; the
// destructor, after Delete_GL as every derived class does, takes a while.
class DyingHost : public TestHost {
 public:
  explicit DyingHost(std::atomic<int>* lateCalls) : lateCalls_(lateCalls) {}
  ~DyingHost() override {
    Delete_GL();
    dying_ = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  void OnGlKeyEvent(KeyEvent event, int x, int y, int delta) override {
    if (dying_) ++*lateCalls_;
    TestHost::OnGlKeyEvent(event, x, y, delta);
  }

 private:
  std::atomic<int>* lateCalls_;
  std::atomic<bool> dying_{false};
};

// The window's messages keep coming while its host is destroyed on another thread: none may
// reach the host once its destructor has begun (without the detach they reach the derived part
// as it goes, then the half-destroyed base and its pure hooks).
TEST(GlScreen, HostDestroyedWhileItsWindowSendsGetsNoMessageOnceItsDestructorBegan) {
  std::atomic<int> lateCalls{0}, sent{0};
  auto host = std::make_unique<DyingHost>(&lateCalls);
  TestWindow window(64, 64, host.get());
  host->Create(window.hwnd, false);
  ASSERT_NE(host->Screen(), nullptr);
  std::atomic<bool> stop{false};
  // The window procedure on a thread of its own, as the window's thread would run it.
  std::thread sender([&] {
    while (!stop.load()) {
      SOpenGl::GlWindowProc(window.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
      ++sent;
    }
  });
  ASSERT_TRUE(WaitUntil([&] { return sent.load() > 100; }));
  host.reset();
  const int after = sent.load();
  EXPECT_TRUE(WaitUntil([&] { return sent.load() > after + 100; }));
  stop = true;
  sender.join();
  EXPECT_EQ(lateCalls.load(), 0);
  EXPECT_EQ(GetWindowLongPtrW(window.hwnd, GWLP_USERDATA), 0);
}

// Delete_GL takes the object out of its window; creating again on that window puts it back.
TEST(GlScreen, DeleteDetachesTheWindowAndCreateOnItAttachesItAgain) {
  TestHost host;
  TestWindow window(64, 64, &host);
  const LONG_PTR self = reinterpret_cast<LONG_PTR>(&host);
  host.Create(window.hwnd, false);
  EXPECT_EQ(GetWindowLongPtrW(window.hwnd, GWLP_USERDATA), self);
  host.Delete_GL();
  EXPECT_EQ(GetWindowLongPtrW(window.hwnd, GWLP_USERDATA), 0);
  SendMessageW(window.hwnd, WM_LBUTTONDOWN, 0, MAKELPARAM(1, 1));
  EXPECT_TRUE(host.keys.empty()) << "a detached window reaches no hook";
  host.Create(window.hwnd, false);
  EXPECT_EQ(GetWindowLongPtrW(window.hwnd, GWLP_USERDATA), self);
  SendMessageW(window.hwnd, WM_LBUTTONDOWN, 0, MAKELPARAM(1, 1));
  std::lock_guard<std::mutex> lock(host.keysMutex);
  EXPECT_EQ(host.keys.size(), 1u);
}

TEST(GlScreen, ViewerReplacedTenTimesOnOneWindowLeaksNoContext) {
  TestWindow window(128, 96, nullptr);
  const long contexts_before = platform_test::LiveGlContexts();
  const long dcs_before = platform_test::LiveDCs();
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    TestHost host;
    host.Create(window.hwnd, true);
    host.GlResize(128, 96);
    ASSERT_NE(host.Screen(), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return host.Screen()->IsReady() && host.draws.load() >= 1; }));
    EXPECT_TRUE(host.contextInInit);
  }
  EXPECT_EQ(platform_test::LiveGlContexts(), contexts_before);
  EXPECT_EQ(platform_test::LiveDCs(), dcs_before);
}

}  // namespace
