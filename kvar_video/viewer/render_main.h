// The single viewer object: the toolkit screen that draws the video wall, and the holder of the
// 2000 channel slots, the view map, the viewer's resources and its panels.
//
// Threads: GlInit, GlUpdate and GlDraw run on the screen's render thread with the context
// current and the screen's UI lock held; OnGlKeyEvent runs on the thread that forwards an event;
// the exports run on host threads. The stream side and the decoder write the slots and the map.
//
// Locks: the fields marked "UI lock" are read by the render thread every frame and written by
// input handling and exports, which take the screen's UI lock (SOpenGl::LockUi) for it. The
// settings kept for the init hook have a mutex of their own, taken after the UI lock. A slot's
// frameMutex is taken inside the update hook, so always after the UI lock; so are the
// stream registry's mutex and the view map's, which a drag's swap takes. The hooks never take
// a shared reference to the viewer: whoever drops the last reference runs the destructor, which
// joins the render thread, so that must never be the render thread itself.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "SOpenGl.h"
#include "channel_slot.h"
#include "gl_mouse.h"
#include "resource_main.h"
#include "view_channel_map.h"
#include "view_menu.h"

class UI_Center;
class Control_Center;
class Control_TopBar;
struct WallState;

// Counters of the wall, for the host's once-a-second figures and the benchmarks. Relaxed
// atomics: each is a plain running total.
struct WallStats {
  std::atomic<int64_t> picturesStored{0};    // decoded pictures stored into the slots
  std::atomic<int64_t> picturesReplaced{0};  // stored over a picture never uploaded
  std::atomic<int64_t> picturesDropped{0};   // decoded after their slot was closed: not stored
  std::atomic<int64_t> picturesUploaded{0};
  std::atomic<int64_t> bytesUploaded{0};
  std::atomic<int64_t> framesDrawn{0};    // draw hooks that drew the wall
  std::atomic<int64_t> picturesDrawn{0};  // textured views drawn, over all frames
  std::atomic<int64_t> picturesShown{0};  // pictures drawn for the first time
  std::atomic<int64_t> bytesStored{0};    // bytes of the pictures stored
  std::atomic<int64_t> hookCpuNs{0};      // render thread's CPU time in the update and draw hooks
  std::atomic<int> renderThreadId{0};     // the kernel's id of the render thread, 0 before init

  // Time from the SDK's frame callback to the end of the first draw hook that drew the
  // picture, for the most recent kLatencyRing pictures.
  static constexpr int kLatencyRing = 4096;
  std::array<std::atomic<int64_t>, kLatencyRing> latencyNs{};
  std::atomic<int64_t> latencyCount{0};
  void RecordLatency(int64_t ns) {
    const int64_t n = latencyCount.load(std::memory_order_relaxed);
    latencyNs[static_cast<size_t>(n % kLatencyRing)].store(ns, std::memory_order_relaxed);
    latencyCount.store(n + 1, std::memory_order_release);
  }
};

class RenderMain : public SOpenGl {
 public:
  static constexpr int kChannelSlotCount = ::kChannelSlotCount;
  // One texture per view of the centre panel; each frame gives them to the slots the views show.
  static constexpr int kTextureCount = 128;
  static constexpr int kViewCount = 128;

  RenderMain();
  // Closes the screen first (the render thread is stopped and joined), then releases the rest.
  ~RenderMain() override;

  // Opens the screen on window and starts its render thread (kvVideoGLStart). A null or dead
  // window, or a viewer that has a screen already, gets a red line and nothing else.
  void Start(HWND window);

  void GlInit() override;
  void GlUpdate() override;
  void GlDraw() override;
  void OnGlKeyEvent(KeyEvent event, int x, int y, int delta) override;

  void UploadTexture(int slot);
  void DrawTexture(int x, int y, int width, int height, int slot);
  void DrawTextureCentered(int cx, int cy, int width, int height, int slot);
  static void DrawOutline(float x, float y, float width, float height);
  void DrawGrid();

  // Input (the thread that forwards an event, under the UI lock). HandleMouse feeds the two mice
  // and returns the view whose popup menu the event asks for (-1 none), which the caller opens
  // once it has let the lock go. TrackDrag records a drag's source and drop target, ResetDrag
  // ends it.
  int HandleMouse(KeyEvent event, int x, int y, int value);
  void TrackDrag(int x, int y);
  void ResetDrag();
  // Whatever cuts the pointer off from the wall (a popup menu's grab, a switch of the viewer
  // mode) ends its gesture here: the drag ends without a swap and every button of the wall is
  // let go without a click, so a release that never arrives holds nothing. UI lock.
  void EndGesture();
  // The view whose shown cell holds window point (x, y), -1 for a point outside every shown cell
  // (right of the last column, below the last row, or in a grid without cells). UI lock.
  int ViewAt(int x, int y) const;
  bool ViewHeld(int view) const;  // UI lock

  // True when view's channel slot holds video; slot receives the slot (-1 none).
  bool ViewShowsVideo(int view, int* slot) const;

  // Settings the host makes before the init hook has finished are kept and applied at its end.
  // Each takes the UI lock; false when the value is out of range (nothing changes then).
  bool SetGrid(int columns, int rows);
  // Any NUL-terminated code page 949 text (a long one cut at a whole character); bytes that
  // decode to no character draw as the conversion's substitute. False only for null.
  bool SetTitle(const char* text);
  bool SetMode(int mode);
  // The screen takes the size at once (the init hook does, while there is no screen); the
  // centre panel follows once initialised.
  void Resize(int width, int height);

  GlMouse zoomMouse;        // UI lock
  GlMouse dragMouse;        // UI lock
  int dragSourceView = -1;  // UI lock
  int dropTargetView = -1;  // UI lock
  bool zoomed = false;      // UI lock
  std::atomic<bool> initialised{false};
  int selectedView = 1;                           // UI lock; the selected view plus one
  Resource_Main resources;                        // render thread only
  std::shared_ptr<Control_TopBar> controlTopBar;  // made by the init hook; its mode: UI lock
  std::shared_ptr<UI_Center> uiCenter;            // made by the init hook; its widgets: UI lock
  std::shared_ptr<Control_Center> controlCenter;  // made by the init hook

  // Index = channel slot = decoder channel.
  std::array<ChannelSlot, kChannelSlotCount> channelSlots;
  ViewChannelMap m_video_map;
  // Tells viewers apart for as long as the process runs: a new one may take a freed one's
  // address, and a menu's command must not reach the viewer that replaced the menu's.
  const uint64_t serial;
  // Set while ShowViewMenu runs on some thread: replacing the viewer ends that menu.
  std::atomic<bool> menuShowing{false};
  // Render thread only; which slot each one shows is the wall's own bookkeeping.
  std::array<uint32_t, kTextureCount> textures{};
  // 0 uploads on every frame until the host sets a pace.
  std::atomic<int> updateDelayMs{0};
  // Pictures at their decoded size, stretched by the GL over their views, instead of converted
  // to the size each view is drawn at: kept so the benchmark can weigh the one way against the
  // other.
  std::atomic<bool> picturesAtDecodedSize{false};

  WallStats stats;

 private:
  // Runs apply once the init hook has finished, under the UI lock while there is a screen;
  // before that, keep records the setting for the hook.
  void ApplyOrKeep(const std::function<void()>& apply, const std::function<void(WallState&)>& keep);
  // The init hook's end: the kept settings, the panel fitted to the window, and `initialised`.
  void ApplyPendingSettings();
  void FitPanelToWindow();
  // Gives the textures to the slots that this frame draws, freeing those of all other slots.
  void AssignTextures();
  void FreeTexture(int texture);
  // Keeps the zoomed view's pan within the limits of the current window size (UI lock): after
  // each input, and in each frame, since the window may have shrunk since the last input.
  void ClampZoomPan();
  bool SingleView() const;  // UI lock
  void DrawZoomedView();
  void DrawSingleView();
  void ShowBigTitleOver(const SWindow& area);
  // One textured quad of the slot's texture, the picture's top edge at top.
  void DrawQuad(int slot, float left, float top, float right, float bottom);

  std::unique_ptr<WallState> state_;
};
