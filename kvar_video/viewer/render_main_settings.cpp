// The host's settings of the wall: grid, title, viewer mode and size. Each runs on a host thread
// under the screen's UI lock; made before the init hook has finished, it is kept and applied at
// the end of that hook instead of being lost.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include "control_topbar.h"
#include "kv_log.h"
#include "render_main.h"
#include "ui_center.h"
#include "wall_state.h"

namespace {

// The grid saved when the single view is entered, restored when it is left. They belong to the
// library, not to one viewer.
std::atomic<int> saved_grid_cols{0};
std::atomic<int> saved_grid_rows{0};

// Longer titles do not fit a cell at any text size.
constexpr size_t kMaxTitleBytes = 256;

bool GridFits(int columns, int rows) {
  return columns >= 1 && rows >= 1 &&
         static_cast<int64_t>(columns) * rows <= RenderMain::kViewCount;
}

// True when text is code page 949 that converts to UTF-16 and back unchanged.
bool IsCleanAnsiText(const std::string& text) {
  if (text.empty()) return true;
  const int n = static_cast<int>(text.size());
  const int wide = MultiByteToWideChar(CP_ACP, 0, text.data(), n, nullptr, 0);
  if (wide <= 0) return false;
  std::vector<WCHAR> utf16(static_cast<size_t>(wide));
  MultiByteToWideChar(CP_ACP, 0, text.data(), n, utf16.data(), wide);
  const int back = WideCharToMultiByte(CP_ACP, 0, utf16.data(), wide, nullptr, 0, nullptr, nullptr);
  if (back != n) return false;
  std::string again(static_cast<size_t>(back), '\0');
  WideCharToMultiByte(CP_ACP, 0, utf16.data(), wide, again.data(), back, nullptr, nullptr);
  return again == text;
}

void ApplyGrid(UI_Center& ui, int columns, int rows) {
  ui.rows = rows;
  ui.columns = columns;
}

void ApplyMode(UI_Center& ui, Control_TopBar& bar, int mode) {
  if (mode == Control_TopBar::Mode_Single && bar.mode != Control_TopBar::Mode_Single) {
    saved_grid_cols = ui.columns;
    saved_grid_rows = ui.rows;
    ApplyGrid(ui, 1, 1);
    bar.mode = Control_TopBar::Mode_Single;
  } else if (mode == Control_TopBar::Mode_Grid && bar.mode != Control_TopBar::Mode_Grid) {
    // Only a grid saved by entering the single view is restored, never the zeros of the load.
    if (GridFits(saved_grid_cols, saved_grid_rows)) ApplyGrid(ui, saved_grid_cols, saved_grid_rows);
    bar.mode = Control_TopBar::Mode_Grid;
  }
}

}  // namespace

bool RenderMain::SetGrid(int columns, int rows) {
  if (!GridFits(columns, rows)) return false;
  const auto lock = LockUi();
  if (initialised) {
    ApplyGrid(*uiCenter, columns, rows);
    return true;
  }
  std::lock_guard<std::mutex> pending(state_->pendingMutex);
  state_->gridSeq = ++state_->pendingSeq;
  state_->pendingColumns = columns;
  state_->pendingRows = rows;
  return true;
}

bool RenderMain::SetTitle(const std::string& text) {
  if (text.size() > kMaxTitleBytes || !IsCleanAnsiText(text)) {
    LogPrint("kvVideoGLBGText refused: the title is longer than %d bytes or not code page 949",
             static_cast<int>(kMaxTitleBytes));
    return false;
  }
  const auto lock = LockUi();
  if (initialised) {
    uiCenter->SetBGText(text);
    return true;
  }
  std::lock_guard<std::mutex> pending(state_->pendingMutex);
  state_->titlePending = true;
  state_->pendingTitle = text;
  return true;
}

bool RenderMain::SetMode(int mode) {
  if (mode != Control_TopBar::Mode_Grid && mode != Control_TopBar::Mode_Single) return false;
  const auto lock = LockUi();
  if (initialised) {
    ApplyMode(*uiCenter, *controlTopBar, mode);
    return true;
  }
  std::lock_guard<std::mutex> pending(state_->pendingMutex);
  state_->modeSeq = ++state_->pendingSeq;
  state_->pendingMode = mode;
  return true;
}

void RenderMain::Resize(int width, int height) {
  if (width < 0 || height < 0) {
    LogPrint("kvVideoGLResize refused: %d x %d", width, height);
    return;
  }
  const auto lock = LockUi();
  GlResize(width, height);
  // Before the init hook has finished, its end fits the panel to this size.
  if (Get() && initialised) controlCenter->OnResize();
}

void RenderMain::ApplyPendingSettings() {
  std::lock_guard<std::mutex> pending(state_->pendingMutex);
  WallState& s = *state_;
  const bool gridFirst = s.gridSeq != 0 && (s.modeSeq == 0 || s.gridSeq < s.modeSeq);
  if (gridFirst) ApplyGrid(*uiCenter, s.pendingColumns, s.pendingRows);
  if (s.modeSeq != 0) ApplyMode(*uiCenter, *controlTopBar, s.pendingMode);
  if (s.gridSeq != 0 && !gridFirst) ApplyGrid(*uiCenter, s.pendingColumns, s.pendingRows);
  if (s.titlePending) uiCenter->SetBGText(s.pendingTitle);
  s.gridSeq = s.modeSeq = 0;
  s.titlePending = false;
}
