// Pixel formats and WGL contexts: rendering from a thread that does not own the window.
#include <GL/glew.h>

#include <atomic>
#include <thread>

#include "window_fixture.h"

namespace platform_tests {
namespace {

// The request used by both the format checks and MakeContext. Its depth of 32 bits is a wish, not
// a demand: the closest format is taken, and the tests accept 24.
PIXELFORMATDESCRIPTOR ToolkitFormat() {
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER | PFD_STEREO_DONTCARE;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 24;
  pfd.cDepthBits = 32;
  pfd.iLayerType = PFD_MAIN_PLANE;
  return pfd;
}

// Sets the window's pixel format, which a context needs first, and returns a context that is not
// yet current. Null means one of the steps failed. The caller deletes the context.
HGLRC MakeContext(HDC dc) {
  const PIXELFORMATDESCRIPTOR pfd = ToolkitFormat();
  const int format = ChoosePixelFormat(dc, &pfd);
  if (format == 0 || !SetPixelFormat(dc, format, &pfd)) return nullptr;
  return wglCreateContext(dc);
}

// Reads a pixel as 0xRRGGBB through X instead of GL, so it shows what really reached the window.
// On failure the top byte is set, which no masked pixel can have, so the result matches no colour.
unsigned long WindowPixel(HWND hwnd, int x, int y) {
  auto* dpy = static_cast<Display*>(platform_test::XDisplayOfProcess());
  XImage* img = XGetImage(dpy, platform_test::XWindowOf(hwnd), x, y, 1, 1, AllPlanes, ZPixmap);
  if (img == nullptr) return 0xFFFFFFFF;
  const unsigned long p = XGetPixel(img, 0, 0) & 0xFFFFFF;
  XDestroyImage(img);
  return p;
}

TEST(Wgl, PixelFormatsMatchTheToolkitsRequest) {
  REQUIRE_DISPLAY();
  MessageLog log;
  HWND h = CreateWindowExW(0, RecordingClass(), u"gl", WS_OVERLAPPED, 0, 0, 40, 40, nullptr,
                           nullptr, nullptr, &log);
  HDC dc = GetDC(h);
  const PIXELFORMATDESCRIPTOR want = ToolkitFormat();
  // Formats are numbered from 1; 0 means that none was found.
  const int format = ChoosePixelFormat(dc, &want);
  ASSERT_GT(format, 0);
  PIXELFORMATDESCRIPTOR got{};
  // The return value is the highest format number, used below to see whether there is a second
  // format to try.
  const int count = DescribePixelFormat(dc, format, sizeof got, &got);
  EXPECT_GE(count, format);
  EXPECT_TRUE(got.dwFlags & PFD_DOUBLEBUFFER);
  EXPECT_TRUE(got.dwFlags & PFD_SUPPORT_OPENGL);
  EXPECT_EQ(got.iPixelType, PFD_TYPE_RGBA);
  EXPECT_GE(got.cColorBits, 24);
  EXPECT_GE(got.cDepthBits, 24) << "the closest format has a depth buffer";
  // This has to be tried before SetPixelFormat, as a window's format cannot be taken back.
  EXPECT_EQ(wglCreateContext(dc), nullptr) << "no context before a pixel format is set";
  ASSERT_TRUE(SetPixelFormat(dc, format, &want));
  EXPECT_TRUE(SetPixelFormat(dc, format, &want)) << "the same format again is accepted";
  // With a single format there is no different one to ask for.
  if (count > 1) {
    EXPECT_FALSE(SetPixelFormat(dc, format == 1 ? 2 : 1, &want)) << "a window's format is set once";
  }
  PIXELFORMATDESCRIPTOR index = want;
  index.iPixelType = PFD_TYPE_COLORINDEX;
  EXPECT_EQ(ChoosePixelFormat(dc, &index), 0) << "there are no colour-index formats";
  EXPECT_EQ(ChoosePixelFormat(nullptr, &want), 0);
  EXPECT_FALSE(wglDeleteContext(nullptr));
  DestroyWindow(h);
}

TEST(Wgl, AContextOnAnotherThreadDrawsIntoTheWindow) {
  REQUIRE_DISPLAY();
  WindowThread window(400, 100, 120, 80);
  ASSERT_TRUE(window.WaitMapped());
  HDC dc = GetDC(window.hwnd);
  HGLRC rc = nullptr;
  // Starts as a failure, so a glewInit that never ran cannot pass for success.
  GLenum glew = GLEW_OK + 1;
  std::atomic<bool> drawn{false}, done{false}, release{false};
  std::thread render([&] {
    rc = MakeContext(dc);
    if (rc == nullptr || !wglMakeCurrent(dc, rc)) {
      // Set on the failing path too, or the test's thread would spin for ever.
      done = true;
      return;
    }
    // GLEW looks up its functions through the current context, so this must follow wglMakeCurrent.
    glew = glewInit();
    // The fixed-function pipeline of a legacy context: a red clear, a green left half.
    glViewport(0, 0, 120, 80);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel of the 120 x 80 window, so the quad from 0 to 60 covers exactly the
    // left half.
    glOrtho(0, 120, 0, 80, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(0.0f, 1.0f, 0.0f);
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(60, 0);
    glVertex2f(60, 80);
    glVertex2f(0, 80);
    glEnd();
    SwapBuffers(dc);
    // Set before `done`: the test's thread reads `drawn` once, right after it sees `done`.
    drawn = true;
    done = true;
    while (!release) std::this_thread::yield();
    // Released before the thread ends, so that the test's thread can delete the context
    // afterwards.
    wglMakeCurrent(nullptr, nullptr);
  });
  while (!done) std::this_thread::yield();
  if (drawn) {
    EXPECT_FALSE(wglMakeCurrent(dc, rc)) << "a context is current on one thread at a time";
    EXPECT_FALSE(wglDeleteContext(rc)) << "nor deleted while current elsewhere";
  }
  release = true;
  render.join();
  ASSERT_NE(rc, nullptr);
  EXPECT_EQ(glew, static_cast<GLenum>(GLEW_OK));
  unsigned long left = 0, right = 0;
  // The swapped frame may take a while to show up in the window, so both halves are polled for
  // about ten seconds at most.
  for (int tries = 0; tries < 1000; ++tries) {
    left = WindowPixel(window.hwnd, 20, 40);
    right = WindowPixel(window.hwnd, 100, 40);
    if (left == 0x00FF00 && right == 0xFF0000) break;
    Sleep(10);
  }
  EXPECT_EQ(left, 0x00FF00u);
  EXPECT_EQ(right, 0xFF0000u);
  EXPECT_TRUE(wglDeleteContext(rc));
  EXPECT_FALSE(wglDeleteContext(rc));
}

TEST(Wgl, DestroyingTheWindowWhileAnotherThreadSwapsFailsQuietly) {
  REQUIRE_DISPLAY();
  WindowThread window(400, 300, 64, 64);
  ASSERT_TRUE(window.WaitMapped());
  HDC dc = GetDC(window.hwnd);
  // `frames` counts every frame, `after` only those that ended with the window known to be
  // destroyed.
  std::atomic<int> frames{0}, after{0};
  std::atomic<bool> destroyed{false}, swap_failed{false}, stop{false}, no_context{false};
  std::thread render([&] {
    HGLRC rc = MakeContext(dc);
    if (rc == nullptr) {
      no_context = true;
      return;
    }
    while (!stop) {
      // The frame of a render thread: current, draw, swap, release.
      const bool current = wglMakeCurrent(dc, rc);
      glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      const bool swapped = SwapBuffers(dc);
      wglMakeCurrent(nullptr, nullptr);
      ++frames;
      if (destroyed) {
        // A frame may have begun before the destruction and ended after it, so one frame in which
        // both calls fail is enough.
        if (!current && !swapped) swap_failed = true;
        if (++after >= 50) stop = true;
      }
    }
    wglDeleteContext(rc);
  });
  while (frames < 20 && !no_context) std::this_thread::yield();
  // The join comes before FAIL, which returns: destroying a thread object that is still joinable
  // would end the process.
  if (no_context) {  // fails rather than waiting for frames that never come
    render.join();
    FAIL() << "no GL context for the window";
  }
  // Twenty frames have run by now, so the window disappears under a loop that is busy drawing.
  window.pump.Run([&] { DestroyWindow(window.hwnd); });
  destroyed = true;
  render.join();
  EXPECT_GE(after.load(), 50);
  EXPECT_TRUE(swap_failed) << "drawing into a destroyed window fails rather than crashing";
  EXPECT_FALSE(IsWindow(window.hwnd));
}

}  // namespace
}  // namespace platform_tests
