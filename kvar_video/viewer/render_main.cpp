#include "render_main.h"

#include "control_topbar.h"
#include "kv_log.h"
#include "ui_center.h"
#include "wall_state.h"

namespace {

uint64_t NextViewerSerial() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1);
}

}  // namespace

RenderMain::RenderMain() : serial(NextViewerSerial()), state_(std::make_unique<WallState>()) {
  zoomMouse.Clear();
  dragMouse.Clear();
}

RenderMain::~RenderMain() {
  // No hook may run on a half-destroyed viewer: the render thread goes first.
  std::lock_guard<std::mutex> lock(state_->screenMutex);
  Delete_GL();
}

void RenderMain::Start(HWND window) {
  if (!window || !IsWindow(window)) {
    LogPrint("kvVideoGLStart -> no window : %d", PtrLow32(window));
    return;
  }
  std::lock_guard<std::mutex> lock(state_->screenMutex);
  // A second screen would run the same hooks on a second render thread.
  if (Get()) {
    LogPrint("kvVideoGLStart -> ignored, the viewer has a screen : %d", PtrLow32(GetHWND()));
    return;
  }
  LogPrintOk("kvVideoGLStart -> window : %d", PtrLow32(window));
  Create(window, true);
  LogPrintOk("kvVideoGLStart -> Create : %d", PtrLow32(GetHWND()));
}
