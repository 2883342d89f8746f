#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>

#include "console_test_seam.h"
#include "gl_device.h"
#include "gx_gl_api.h"
#include "gx_log.h"
#include "recording_widget.h"
#include "screen_fixture.h"

namespace {

using std::chrono::milliseconds;

// Blocks a hook until the test lets it go.
struct Gate {
  std::promise<void> open;
  std::shared_future<void> opened{open.get_future().share()};
  void Wait() const { opened.wait(); }
  void Open() { open.set_value(); }
};

TEST(RenderThread, InitRunsOnceOnItsOwnThreadAndReadinessFollowsIt) {
  gxGL screen;
  Gate gate;
  std::atomic<int> inits{0}, draws{0};
  std::atomic<bool> otherThread{false};
  const auto caller = std::this_thread::get_id();
  screen.SetCallBackGlInit([&] {
    otherThread = std::this_thread::get_id() != caller;
    ++inits;
    gate.Wait();
  });
  screen.SetCallBackGlDraw([&] { ++draws; });
  screen.GlStart(false);
  ASSERT_TRUE(WaitUntil([&] { return inits.load() == 1; }));
  EXPECT_FALSE(screen.IsReady());
  EXPECT_TRUE(otherThread.load());
  gate.Open();
  ASSERT_TRUE(WaitUntil([&] { return screen.IsReady() && draws.load() >= 3; }));
  EXPECT_EQ(inits.load(), 1);
  screen.GlClose();
}

TEST(RenderThread, InitInstalledAfterStartNeverRunsAndInputStaysIgnored) {
  gxGL screen;
  EventLog log;
  RecordingWidget w(&screen, "w", &log, {0, 0}, {100, 100});
  std::atomic<int> inits{0}, draws{0};
  screen.SetCallBackGlDraw([&] { ++draws; });
  screen.GlResize(100, 100);
  screen.GlStart(false);
  ASSERT_TRUE(WaitUntil([&] { return draws.load() >= 1; }));
  screen.SetCallBackGlInit([&] { ++inits; });
  ASSERT_TRUE(WaitUntil([&] { return draws.load() >= 5; }));
  screen.KeyEventFuncs(KeyEvent_LButtonDown, DPoint(10, 10), 0);
  EXPECT_EQ(inits.load(), 0);
  EXPECT_FALSE(screen.IsReady());
  EXPECT_TRUE(log.lines.empty());
  screen.GlClose();
}

TEST(RenderThread, CloseDuringSlowInitEndsAfterAtMostOneFrame) {
  gxGL screen;
  Gate gate;
  std::atomic<int> draws{0};
  std::atomic<bool> inInit{false};
  screen.SetCallBackGlInit([&] {
    inInit = true;
    gate.Wait();
  });
  screen.SetCallBackGlDraw([&] { ++draws; });
  screen.GlStart(false);
  ASSERT_TRUE(WaitUntil([&] { return inInit.load(); }));
  std::thread closer([&] { screen.GlClose(); });
  ASSERT_TRUE(WaitUntil([&] { return !screen.IsRunning(); }));
  gate.Open();
  closer.join();
  EXPECT_LE(draws.load(), 1);
}

TEST(RenderThread, ThrowingHooksAreCaughtAndLeaveTheLockFree) {
  gxGL screen;
  std::atomic<int> draws{0};
  screen.SetCallBackGlInit([] { throw std::runtime_error("init failed"); });
  screen.SetCallBackGlUpdate([] { throw 42; });
  screen.SetCallBackGlDraw([&] {
    ++draws;
    throw std::logic_error("draw failed");
  });
  screen.GlStart(false);
  ASSERT_TRUE(WaitUntil([&] { return draws.load() >= 3; }));
  EXPECT_FALSE(screen.IsReady());  // an init hook that throws leaves the screen not ready
  EXPECT_TRUE(WaitUntil([&] {
    if (!screen.UiLock().try_lock()) return false;
    screen.UiLock().unlock();
    return true;
  }));
  screen.GlClose();
}

TEST(RenderThread, StartUpAndHookFailuresPrintOneRedLineEach) {
  platform_test::ConsoleReset();
  gx_log_detail::ResetConsoleCacheForTest();
  ASSERT_TRUE(AllocConsole());
  platform_test::ConsoleCaptureBegin();
  {
    gxGL screen;  // no window: neither a pixel format nor a context can be made
    std::atomic<int> draws{0};
    screen.SetCallBackGlInit([] {});
    screen.SetCallBackGlDraw([&] {
      if (draws.fetch_add(1) == 0) throw std::runtime_error("boom");
    });
    screen.GlStart(true);
    ASSERT_TRUE(WaitUntil([&] { return draws.load() >= 2; }));
    EXPECT_TRUE(screen.IsReady());  // readiness does not depend on the context
    screen.GlClose();
  }
  const auto records = platform_test::ConsoleCaptureEnd();
  platform_test::ConsoleReset();
  gx_log_detail::ResetConsoleCacheForTest();

  const WORD red = FOREGROUND_RED | FOREGROUND_INTENSITY;
  auto count = [&](const std::string& text) {
    int n = 0;
    for (const auto& r : records) n += r.first == red && r.second.find(text) != std::string::npos;
    return n;
  };
  EXPECT_EQ(count("pixel format"), 1);
  EXPECT_EQ(count("no GL context"), 1);
  EXPECT_EQ(count("glewInit"), 0);  // without a context GLEW is not started
  EXPECT_EQ(count("GlDraw threw: boom"), 1);
}

TEST(RenderThread, StartTwiceAndCloseFromAHook) {
  gxGL screen;
  std::atomic<int> draws{0};
  std::atomic<bool> closeFromHook{false};
  screen.SetCallBackGlDraw([&] {
    ++draws;
    if (closeFromHook.exchange(false)) screen.GlClose();  // refused: only ends the loop
  });
  screen.GlStart(false);
  screen.GlStart(false);  // ignored while the thread runs
  ASSERT_TRUE(WaitUntil([&] { return draws.load() >= 2; }));
  closeFromHook = true;
  ASSERT_TRUE(WaitUntil([&] { return !screen.IsRunning(); }));
  // The loop has stopped; a new start joins the old thread and runs again.
  screen.GlStart(false);
  const int before = draws.load();
  ASSERT_TRUE(WaitUntil([&] { return draws.load() >= before + 2; }));
  // Destruction closes and joins the running thread.
}

TEST(RenderThread, CustomUpdateDrawsOnRequestAndAfterADelay) {
  gxGL screen;
  std::atomic<int> draws{0};
  screen.SetCallBackGlDraw([&] { ++draws; });
  screen.Update(0);  // outside custom-update mode: nothing
  screen.SetCustomUpdate(true);
  screen.GlStart(false);
  std::this_thread::sleep_for(milliseconds(60));  // the absence of frames can only be sampled
  EXPECT_EQ(draws.load(), 0);
  screen.Update(0);
  ASSERT_TRUE(WaitUntil([&] { return draws.load() == 1; }));
  screen.Update(-5);
  ASSERT_TRUE(WaitUntil([&] { return draws.load() == 2; }));
  const auto asked = std::chrono::steady_clock::now();
  screen.Update(120);
  ASSERT_TRUE(WaitUntil([&] { return draws.load() == 3; }));
  EXPECT_GE(std::chrono::steady_clock::now() - asked, milliseconds(120));
  // A pending delayed update does not outlive a close.
  screen.Update(10000);
  screen.GlClose();
  EXPECT_FALSE(screen.IsRunning());
}

TEST(RenderThread, DeleteJoinsAndNoHookRunsAfterwards) {
  std::atomic<int> hooks{0};
  std::function<void()> count = [&] { ++hooks; };
  gxGL* gl = gxGL_NewInstance();
  gxGL_SetCallBack_GlInit(gl, &count);
  gxGL_SetCallBack_GlUpdate(gl, &count);
  gxGL_SetCallBack_GlDraw(gl, &count);
  gxGL_Start(gl, false);
  ASSERT_TRUE(WaitUntil([&] { return hooks.load() >= 5; }));

  // Refused on the render thread: the handle stays and the device is kept.
  std::atomic<bool> tried{false};
  gxGL* handle = gl;
  std::function<void()> deleteFromHook = [&] {
    if (!tried.exchange(true)) gxGL_Delete(&handle);
  };
  gxGL_SetCallBack_GlDraw(gl, &deleteFromHook);
  ASSERT_TRUE(WaitUntil([&] { return tried.load(); }));
  EXPECT_EQ(handle, gl);
  EXPECT_EQ(GetDeviceIndexUi(gl), 0);

  gxGL_Delete(&handle);
  EXPECT_EQ(handle, nullptr);
  const int after = hooks.load();
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_EQ(hooks.load(), after);
  EXPECT_TRUE(vec_gl_device.empty());
}

// Counts the frames that draw it once its destructor has begun; the destructor waits long enough
// for several frames to come.
class DyingProbe : public Widget {
 public:
  DyingProbe(Widget* parent, std::atomic<int>* drawn, std::atomic<int>* drawnWhileDying)
      : Widget(parent), drawn_(drawn), drawnWhileDying_(drawnWhileDying) {}
  ~DyingProbe() override {
    dying_ = true;
    std::this_thread::sleep_for(milliseconds(100));
  }
  void Draw(double) override {
    ++*drawn_;
    if (dying_) ++*drawnWhileDying_;
  }

 private:
  std::atomic<int>* drawn_;
  std::atomic<int>* drawnWhileDying_;
  std::atomic<bool> dying_{false};
};

// As at unload: the registry lets a device go without gxGL_Delete while its screen runs.
TEST(RenderThread, DeviceReleasedWithoutDeleteStopsItsScreenBeforeItsWidgetsGo) {
  std::atomic<int> drawn{0}, drawnWhileDying{0}, hooks{0};
  std::function<void()> count = [&] { ++hooks; };
  gxGL* gl = gxGL_NewInstance();
  std::shared_ptr<gxGLDevice> device;
  {
    std::lock_guard<std::recursive_mutex> registry(RegistryMutex());
    device = vec_gl_device.back();
    device->ui_list.push_back(std::make_shared<DyingProbe>(gl, &drawn, &drawnWhileDying));
  }
  gxGL_SetCallBack_GlInit(gl, &count);
  gxGL_SetCallBack_GlDraw(gl, &count);
  gxGL_Start(gl, false);
  ASSERT_TRUE(WaitUntil([&] { return drawn.load() >= 2; }));
  {
    std::lock_guard<std::recursive_mutex> registry(RegistryMutex());
    vec_gl_device.clear();
    map_gl_ui.clear();
  }
  device.reset();
  EXPECT_EQ(drawnWhileDying.load(), 0);
  EXPECT_GE(drawn.load(), 2);
}

// Notes the thread that destroys it, and whether its screen's render thread had left its loop.
class ReleaseProbe : public Widget {
 public:
  ReleaseProbe(GlRender* screen, std::atomic<bool>* gone, std::thread::id* goneOn,
               std::atomic<bool>* loopEnded)
      : Widget(screen), screen_(screen), gone_(gone), goneOn_(goneOn), loopEnded_(loopEnded) {}
  ~ReleaseProbe() override {
    *goneOn_ = std::this_thread::get_id();
    *loopEnded_ = !screen_->IsRunning() && !screen_->OnRenderThread();
    *gone_ = true;
  }

 private:
  GlRender* screen_;
  std::atomic<bool>* gone_;
  std::thread::id* goneOn_;
  std::atomic<bool>* loopEnded_;
};

// The last reference to a device goes inside one of its screen's own hooks: the screen and its
// widgets go on that thread once it has left its frame loop, with a red line, never at once.
TEST(RenderThread, DeviceReleasedOnItsOwnRenderThreadGoesWhenThatThreadEnds) {
  platform_test::ConsoleReset();
  gx_log_detail::ResetConsoleCacheForTest();
  ASSERT_TRUE(AllocConsole());
  platform_test::ConsoleCaptureBegin();
  std::atomic<bool> gone{false}, loopEnded{false}, armed{false}, released{false};
  std::thread::id goneOn, renderThread;
  std::atomic<int> drawsAfterRelease{0};
  gxGL* gl = gxGL_NewInstance();
  {
    std::lock_guard<std::recursive_mutex> registry(RegistryMutex());
    vec_gl_device.back()->ui_list.push_back(
        std::make_shared<ReleaseProbe>(gl, &gone, &goneOn, &loopEnded));
  }
  std::function<void()> init = [&] { renderThread = std::this_thread::get_id(); };
  std::function<void()> draw = [&] {
    if (released) ++drawsAfterRelease;
    if (!armed.exchange(false)) return;
    std::shared_ptr<gxGLDevice> last;
    {
      std::lock_guard<std::recursive_mutex> registry(RegistryMutex());
      last = vec_gl_device.back();
      vec_gl_device.clear();
      map_gl_ui.clear();
    }
    last.reset();  // here, on the render thread, inside a frame
    released = true;
    EXPECT_FALSE(gone.load()) << "nothing of the screen goes while its frame runs";
  };
  gxGL_SetCallBack_GlInit(gl, &init);
  gxGL_SetCallBack_GlDraw(gl, &draw);
  gxGL_Start(gl, false);
  ASSERT_TRUE(WaitUntil([&] { return gl->IsReady(); }));
  armed = true;
  ASSERT_TRUE(WaitUntil([&] { return gone.load(); }));
  EXPECT_EQ(goneOn, renderThread);
  EXPECT_TRUE(loopEnded.load());
  EXPECT_EQ(drawsAfterRelease.load(), 0) << "the frame of the release was the last";
  const auto records = platform_test::ConsoleCaptureEnd();
  platform_test::ConsoleReset();
  gx_log_detail::ResetConsoleCacheForTest();
  int lines = 0;
  for (const auto& r : records)
    lines += r.first == (FOREGROUND_RED | FOREGROUND_INTENSITY) &&
             r.second.find("released on its screen's render thread") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

// Counts the render threads alive at once: each marks itself in its init hook and unmarks itself
// as it exits.
struct LiveRenderThreads {
  std::atomic<int> live{0}, most{0}, started{0};
  struct Mark {
    LiveRenderThreads* of = nullptr;
    ~Mark() {
      if (of) --of->live;
    }
  };
  void Enter() {
    thread_local Mark mark;
    mark.of = this;
    const int now = ++live;
    ++started;
    int seen = most.load();
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
  }
};

// A start and a close on two threads, many rounds: at no time do two render threads run, and
// every close returns (a close must never wait on a thread that a start put beside its own).
TEST(RenderThread, StartRacingCloseOnTwoThreadsNeverLeavesTwoRenderThreads) {
  LiveRenderThreads threads;
  gxGL screen;
  screen.SetCallBackGlInit([&] { threads.Enter(); });
  constexpr int kRounds = 150;
  for (int round = 0; round < kRounds; ++round) {
    screen.GlStart(false);
    std::atomic<bool> go{false};
    std::thread starter([&] {
      while (!go.load()) {
      }
      screen.GlStart(false);
    });
    std::thread closer([&] {
      while (!go.load()) {
      }
      screen.GlClose();
    });
    go = true;
    starter.join();
    closer.join();
  }
  screen.GlClose();
  EXPECT_EQ(threads.most.load(), 1);
  EXPECT_EQ(threads.live.load(), 0);
  EXPECT_GE(threads.started.load(), kRounds) << "every round started a render thread";
}

// Thread ids are reused once a thread is joined: a thread started after the render thread has
// ended must not be taken for it (it could neither restart nor delete the screen).
TEST(RenderThread, ThreadsStartedAfterTheRenderThreadEndedMayRestartAndDelete) {
  std::atomic<int> draws{0};
  std::function<void()> init = [] {};
  std::function<void()> draw = [&] { ++draws; };
  gxGL* gl = gxGL_NewInstance();
  gxGL_SetCallBack_GlInit(gl, &init);
  gxGL_SetCallBack_GlDraw(gl, &draw);
  gxGL_Start(gl, false);
  ASSERT_TRUE(WaitUntil([&] { return draws.load() >= 1; }));
  gl->GlClose();

  std::thread([&] { gxGL_Start(gl, false); }).join();
  const int before = draws.load();
  EXPECT_TRUE(WaitUntil([&] { return draws.load() > before; }));

  gl->GlClose();
  gxGL* handle = gl;
  std::thread([&] { gxGL_Delete(&handle); }).join();
  EXPECT_EQ(handle, nullptr);
  EXPECT_TRUE(vec_gl_device.empty());
  if (handle) gxGL_Delete(&handle);
}

// Input and resizes from two threads while frames draw the tree; meant for the thread sanitizer.
TEST(RenderThread, InputAndResizesFromTwoThreadsWhileFramesRun) {
  gxGL screen;
  EventLog log;
  RecordingWidget win(&screen, "win", &log, {10, 10}, {200, 200});
  RecordingWidget btn(&win, "btn", &log, {10, 10}, {50, 50});
  btn.accept_chars = -1;
  std::atomic<int> draws{0};
  int seenWidth = 0;
  screen.SetCallBackGlDraw([&] {
    seenWidth = screen.GetGlWindowWidth();
    for (Widget* c : screen.children) seenWidth += c->size.x;
    ++draws;
  });
  ASSERT_TRUE(StartHeadless(screen, 400, 300));
  std::thread input([&] {
    for (int i = 0; i < 2000; ++i) {
      screen.KeyEventFuncs(KeyEvent_MouseMove, DPoint(20 + i % 40, 30), 0);
      screen.KeyEventFuncs(i % 2 ? KeyEvent_LButtonUp : KeyEvent_LButtonDown, DPoint(), 0);
      screen.KeyEventFuncs(KeyEvent_KeyDown, DPoint(), 65);
    }
  });
  std::thread resize([&] {
    for (int i = 0; i < 2000; ++i) {
      screen.GlResize(300 + i % 100, 200 + i % 50);
      screen.SetAutoScale(400, 300, i % 3 ? AutoScale_Stretch : AutoScale_None);
      std::lock_guard<std::recursive_mutex> lock(screen.UiLock());
      win.size.x = 150 + i % 50;
    }
  });
  input.join();
  resize.join();
  const int before = draws.load();
  ASSERT_TRUE(WaitUntil([&] { return draws.load() > before; }));
  screen.GlClose();
  EXPECT_FALSE(btn.chars.empty());
  EXPECT_GT(seenWidth, 0);
}

}  // namespace
