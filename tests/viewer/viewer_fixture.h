// Shared pieces of the viewer's window tests: a host application's window with a child (what
// kvWindowCreate looks for), a video window made by the export inside it, and a viewer whose
// hooks only count and record, so that what reaches it can be read back.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

#include "console_test_seam.h"
#include "gx_log.h"
#include "kvar_video.h"
#include "library_globals.h"
#include "message_log.h"
#include "real_input.h"
#include "render_main.h"
#include "stream_test_support.h"
#include "thread_count.h"
#include "video_window.h"
#include "view_menu.h"

namespace real_input {

using platform_tests::MessageLog;
using platform_tests::WindowThread;
using Event = std::tuple<int, int, int, int>;  // KeyEvent, x, y, value

// The real viewer with its wall hooks replaced: it records the events that reach its input hook
// and, when menuFor is set, opens the popup menu for that view on a right-button release, as
// the wall does for the view under the pointer.
class RecordingViewer : public RenderMain {
 public:
  ~RecordingViewer() override { Delete_GL(); }
  void GlInit() override {}
  void GlUpdate() override {}
  void GlDraw() override { ++draws; }
  void OnGlKeyEvent(KeyEvent event, int x, int y, int value) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      events_.emplace_back(event, x, y, value);
    }
    if (event == KeyEvent_RButtonUp && menuFor >= 0) {
      if (beforeMenu) beforeMenu();
      ShowViewMenu(*this, menuFor);
      ++menusClosed;  // the chosen command has been posted by now
    }
  }
  std::vector<Event> TakeEvents() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Event> out;
    out.swap(events_);
    return out;
  }

  std::atomic<int> draws{0};
  std::atomic<int> menuFor{-1};
  std::atomic<int> menusClosed{0};
  // Runs on the event's thread before the menu opens; set before the event is sent.
  std::function<void()> beforeMenu;

 private:
  std::mutex mutex_;
  std::vector<Event> events_;
};

// Where the host window lies on the screen; the video window sits at its top-left corner.
constexpr int kHostX = 100, kHostY = 100, kHostWidth = 700, kHostHeight = 560;

// A host window (foreground, shown) with one child filling it, and a video window that
// kvWindowCreate has put into that child.
class HostedVideoWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DISPLAY();
    platform_test::ConsoleReset();
    AllocConsole();
    gx_log_detail::ResetConsoleCacheForTest();  // the console of this test, not an earlier one
    host_ = std::make_unique<WindowThread>(kHostX, kHostY, kHostWidth, kHostHeight);
    ASSERT_TRUE(host_->WaitMapped());
    child_ = host_->pump.Create(&child_log_, WS_CHILD | WS_VISIBLE, 0, 0, kHostWidth, kHostHeight,
                                host_->hwnd);
    ASSERT_NE(child_, nullptr);
    video_ = kvWindowCreate();
    ASSERT_NE(video_, nullptr);
  }
  void TearDown() override {
    platform_test::CancelMenu();
    platform_test::WaitForMenuClosed(10000);
    g_render_main.Exchange(nullptr);  // the screen goes before the window it draws on
    host_.reset();
  }

  // A viewer in g_render_main; with a screen on the video window when screen is set.
  std::shared_ptr<RecordingViewer> InstallViewer(bool screen) {
    auto viewer = std::make_shared<RecordingViewer>();
    if (screen) viewer->Create(video_, false);
    g_render_main.Exchange(viewer);
    return viewer;
  }

  // Puts the real pointer over the video window and waits until the window reports it to
  // viewer, so that the next clicks and keys go to it.
  bool PointAtVideoWindow(RecordingViewer& viewer) {
    MovePointer(kHostX + kHostWidth + 50, kHostY + kHostHeight + 50);
    MovePointer(kHostX + 50, kHostY + 50);
    return WaitUntil([&] {
      for (const Event& e : viewer.TakeEvents()) {
        if (std::get<0>(e) == KeyEvent_MouseMove) return true;
      }
      return false;
    });
  }

  // The notifications the host window got since the last call: a marker posted now arrives after
  // everything the video window posted before.
  std::vector<platform_tests::Received> HostNotifications() {
    constexpr UINT kMarker = WM_APP + 77;
    const int markers = MessageLog::Count(host_->log.Snapshot(), kMarker);
    PostMessageW(host_->hwnd, kMarker, 0, 0);
    host_->log.WaitForMessage(kMarker, markers + 1);
    std::vector<platform_tests::Received> out;
    int seen = 0;
    for (const auto& r : host_->log.Snapshot()) {
      if (r.message == kMarker) {
        ++seen;
        continue;
      }
      const bool notification = r.message == MSG_VIEW_CLICKED || r.message == MSG_VIEW_CLOSED ||
                                r.message == WM_KEYDOWN || r.message == WM_SYSKEYDOWN;
      if (seen == markers && notification) out.push_back(r);
    }
    return out;
  }

  std::unique_ptr<WindowThread> host_;
  MessageLog child_log_;
  HWND child_ = nullptr;
  HWND video_ = nullptr;
};

// The line printed in colour among the console records, formatted with the window handle.
inline bool HasLine(const std::vector<platform_test::ConsoleRecord>& records, WORD colour,
                    const std::string& text) {
  for (const auto& r : records) {
    if (r.first == (colour | FOREGROUND_INTENSITY) && r.second == text) return true;
  }
  return false;
}

}  // namespace real_input
