// The viewer exports: create, start and steer the single RenderMain on host threads. Each takes
// a reference to the current viewer for the length of its work, so a viewer replaced meanwhile
// stays whole until it returns; the reference is declared before any UI lock, so the lock is
// released first.
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "channel_slot.h"
#include "kv_log.h"
#include "kvar_video.h"
#include "library_globals.h"
#include "log_file.h"
#include "render_main.h"
#include "stream_close.h"
#include "view_streams.h"
#include "wall_state.h"

namespace {

// Readers of the old viewer finish quickly (a store, a registration, an export), and the input
// event that holds it while its popup menu is open is ended; the wait is bounded all the same.
constexpr std::chrono::seconds kReleaseWait(10);
// A menu that was still opening when the viewer was replaced missed the first cancel.
constexpr std::chrono::milliseconds kCancelAgain(50);

}  // namespace

void kvVideoGLCreate(void) {
  const std::shared_ptr<RenderMain> created = std::make_shared<RenderMain>();
  std::shared_ptr<RenderMain> old;
  std::vector<StreamIdentity> orphaned;
  {
    // The registry learns of the viewers in the order they were put in place.
    static std::mutex replacing;
    std::lock_guard<std::mutex> lock(replacing);
    old = g_render_main.Exchange(created);
    g_stream_registry.ViewerReplaced(old.get(), *created, &orphaned);
  }
  // The streams the library connected for the old viewer's views are seen nowhere now.
  for (const StreamIdentity& id : orphaned) StopAndDisconnect(id);
  if (!old) return;
  // Destroy the old viewer here, so its render thread is joined before this returns, unless
  // someone still works on it: then the last of them does. Its open popup menu, whose command
  // would be ignored now, is ended through its window, as one thread ends another's menu.
  const HWND window = old->GetHWND();
  const auto end = std::chrono::steady_clock::now() + kReleaseWait;
  auto cancel = std::chrono::steady_clock::now();
  while (old.use_count() > 1 && std::chrono::steady_clock::now() < end) {
    // Posted, not sent: the window's thread may be waiting for this one.
    if (window && old->menuShowing.load() && std::chrono::steady_clock::now() >= cancel) {
      PostMessageW(window, WM_CANCELMODE, 0, 0);
      cancel = std::chrono::steady_clock::now() + kCancelAgain;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  old.reset();
}

void kvVideoGLStart(HWND window) {
  const std::shared_ptr<RenderMain> viewer = g_render_main.Get();
  if (!viewer) return;
  viewer->Start(window);
}

void kvVideoGLEvent(int event, int x, int y, int value) {
  const std::shared_ptr<RenderMain> viewer = g_render_main.Get();
  if (!viewer || !viewer->initialised) return;
  // No lock here: the input hook may run a popup menu's modal loop.
  viewer->GlKeyEvent(static_cast<KeyEvent>(event), x, y, static_cast<short>(value));
}

void kvVideoUpdateDelay(int milliseconds) {
  const std::shared_ptr<RenderMain> viewer = g_render_main.Get();
  // A single atomic value read by the next upload pass; kept from the start, like the other
  // settings the host makes before the wall is up.
  if (viewer) viewer->updateDelayMs = milliseconds;
}

int kvVideoClose(int view) {
  WriteLogFile(kExportLogFile, "kvVideoClose");
  const std::shared_ptr<RenderMain> viewer = g_render_main.Get();
  if (!viewer) return -1;
  int slot = -1;
  // Closed before: the view stays closed, and the handle is no longer ours to stop.
  return LibraryViewStreams().CloseView(*viewer, view, &slot) == ViewClose::kNoStream ? -1 : 0;
}

void kvVideoGLSetMonitor(int columns, int rows) {
  const std::shared_ptr<RenderMain> viewer = g_render_main.Get();
  if (viewer) viewer->SetGrid(columns, rows);
}

void kvVideoGLBGText(const char* text) {
  const std::shared_ptr<RenderMain> viewer = g_render_main.Get();
  if (viewer) viewer->SetTitle(text);
}

void kvVideoMode(int mode) {
  const std::shared_ptr<RenderMain> viewer = g_render_main.Get();
  if (viewer) viewer->SetMode(mode);
}

void kvVideoGLResize(int width, int height) {
  const std::shared_ptr<RenderMain> viewer = g_render_main.Get();
  if (viewer) viewer->Resize(width, height);
}

void kvVideoGLUpdate(void) {
  const std::shared_ptr<RenderMain> viewer = g_render_main.Get();
  if (!viewer) return;
  const Size2D size = viewer->GetWindowSize();
  viewer->Resize(static_cast<int>(size.width), static_cast<int>(size.height));
}

int kvVideoGetStats(KvVideoStats* out) {
  if (!out) return KV_ERR_ARGUMENT;
  *out = KvVideoStats{};
  const MultiChannelDecoder::Stats decoder = g_decoder.GetStats();
  out->framesReceived = decoder.receivedFrames;
  out->packetsDropped = decoder.droppedPackets;
  const StreamRegistry::Stats slots = g_stream_registry.GetStats();
  out->slotsHandedOut = slots.handedOut;
  out->slotsReused = slots.reused;
  if (const std::shared_ptr<RenderMain> viewer = g_render_main.Get()) {
    const WallStats& w = viewer->stats;
    out->picturesDecoded = w.picturesStored.load();
    out->picturesReplaced = w.picturesReplaced.load();
    out->picturesUploaded = w.picturesUploaded.load();
    out->bytesUploaded = w.bytesUploaded.load();
    out->framesDrawn = w.framesDrawn.load();
    out->picturesShown = w.picturesShown.load();
    out->picturesDropped = w.picturesDropped.load();
  }
  return 0;
}
