// The host's settings of the wall: grid, title, viewer mode and size. Each runs on a host thread
// under the screen's UI lock; made before the init hook has finished, it is kept and applied at
// the end of that hook instead of being lost. A setter and the init hook both take the UI lock
// (while there is a screen) and then pendingMutex, and the hook sets `initialised` before it lets
// pendingMutex go, so a setting is either kept before the hook reads the pending ones or applied
// after it.
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>

#include "control_topbar.h"
#include "kv_log.h"
#include "render_main.h"
#include "ui_center.h"
#include "wall_state.h"

namespace {

// Longer titles do not fit a cell at any text size, and every frame draws the title 129 times.
constexpr size_t kMaxTitleBytes = 256;

// The text cut to at most kMaxTitleBytes at a character boundary of code page 949: a lead byte
// 0x81 to 0xFE with a trail byte 0x41 to 0xFE is one character, any other byte one on its own.
std::string CutTitle(const char* text) {
  const size_t n = strnlen(text, kMaxTitleBytes + 1);
  if (n <= kMaxTitleBytes) return std::string(text, n);
  size_t end = 0;
  while (end < kMaxTitleBytes) {
    const auto lead = static_cast<unsigned char>(text[end]);
    const auto trail = static_cast<unsigned char>(text[end + 1]);
    const size_t length = lead >= 0x81 && lead <= 0xFE && trail >= 0x41 && trail <= 0xFE ? 2 : 1;
    if (end + length > kMaxTitleBytes) break;
    end += length;
  }
  return std::string(text, end);
}

bool GridFits(int columns, int rows) {
  return columns >= 1 && rows >= 1 &&
         static_cast<int64_t>(columns) * rows <= RenderMain::kViewCount;
}

void ApplyGrid(UI_Center& ui, int columns, int rows) {
  ui.rows = rows;
  ui.columns = columns;
}

}  // namespace

void RenderMain::ApplyOrKeep(const std::function<void()>& apply,
                             const std::function<void(WallState&)>& keep) {
  for (;;) {
    const auto ui = LockUi();
    std::unique_lock<std::mutex> pending(state_->pendingMutex);
    if (!initialised) {
      keep(*state_);
      return;
    }
    pending.unlock();  // initialised stays so
    // Without a screen no render thread reads the panels.
    if (ui.owns_lock() || !Get()) {
      apply();
      return;
    }
    // The screen came up and its init hook finished between the two locks: take its lock.
  }
}

bool RenderMain::SetGrid(int columns, int rows) {
  if (!GridFits(columns, rows)) return false;
  ApplyOrKeep([&] { ApplyGrid(*uiCenter, columns, rows); },
              [&](WallState& s) {
                s.gridPending = true;
                s.pendingColumns = columns;
                s.pendingRows = rows;
              });
  return true;
}

bool RenderMain::SetTitle(const char* text) {
  if (!text) return false;
  const std::string title = CutTitle(text);
  ApplyOrKeep([&] { uiCenter->SetBGText(title); },
              [&](WallState& s) {
                s.titlePending = true;
                s.pendingTitle = title;
              });
  return true;
}

bool RenderMain::SetMode(int mode) {
  if (mode != Control_TopBar::Mode_Grid && mode != Control_TopBar::Mode_Single) return false;
  // The grid is the host's alone: the single view fills its own window whatever grid is set, so
  // entering it leaves the grid as it is, and leaving it shows the grid the host set last.
  ApplyOrKeep(
      [&] {
        // A drag begun in one mode has nothing to drop onto in the other.
        if (controlTopBar->mode != mode) EndGesture();
        controlTopBar->mode = mode;
      },
      [&](WallState& s) {
        s.modePending = true;
        s.pendingMode = mode;
      });
  return true;
}

void RenderMain::Resize(int width, int height) {
  if (width < 0 || height < 0) {
    LogPrint("kvVideoGLResize refused: %d x %d", width, height);
    return;
  }
  for (;;) {
    const auto ui = LockUi();
    if (ui.owns_lock()) {
      GlResize(width, height);
      // The screen has the newest size now; a zero size (the cache before any) says nothing.
      if (width > 0 && height > 0) {
        std::lock_guard<std::mutex> pending(state_->pendingMutex);
        state_->sizePending = false;
      }
      // Before the init hook has run, its end fits the panel to this size.
      if (initialised) controlCenter->OnResize();
      return;
    }
    std::lock_guard<std::mutex> pending(state_->pendingMutex);
    if (!Get()) {
      // No screen to take it yet: its init hook does. After the screen has gone, nothing does.
      if (!initialised) {
        state_->sizePending = true;
        state_->pendingWidth = width;
        state_->pendingHeight = height;
      }
      return;
    }
    // The screen came up between the two locks: take its lock.
  }
}

void RenderMain::ApplyPendingSettings() {
  // On the render thread in the init hook, under the UI lock.
  std::lock_guard<std::mutex> pending(state_->pendingMutex);
  WallState& s = *state_;
  if (s.sizePending) GlResize(s.pendingWidth, s.pendingHeight);
  FitPanelToWindow();
  if (s.gridPending) ApplyGrid(*uiCenter, s.pendingColumns, s.pendingRows);
  if (s.modePending) controlTopBar->mode = s.pendingMode;
  if (s.titlePending) uiCenter->SetBGText(s.pendingTitle);
  s.gridPending = s.modePending = s.titlePending = s.sizePending = false;
  initialised = true;
}
