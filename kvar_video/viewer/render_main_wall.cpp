// The wall's hooks on the render thread: the 128 textures and which slots they show, the size
// each slot is drawn at (to which the decoder converts its next pictures), their paced upload,
// and the drawing of the views (grid, outlines, drag preview, zoomed view, single view) beneath
// the panels.
#include <GL/glew.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "control_topbar.h"
#include "library_globals.h"
#include "render_main.h"
#include "ui_center.h"
#include "wall_state.h"

namespace {

int64_t SteadyNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int64_t ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

bool IsSlot(int slot) {
  return static_cast<unsigned>(slot) < static_cast<unsigned>(RenderMain::kChannelSlotCount);
}

// The picture layout as the GL names it: an upload copies it into the texture unconverted.
constexpr GLint kTextureInternalFormat = GL_RGBA8;
constexpr GLenum kTextureFormat = GL_RGBA;
constexpr GLenum kTextureType = GL_UNSIGNED_BYTE;
static_assert(kPictureBytesPerPixel == 4, "GL_RGBA of GL_UNSIGNED_BYTE is four bytes a pixel");

// A zoomed view's drawn size is capped far above any decoded picture (which bounds it anyway),
// so the product stays in range.
constexpr int kMaxDrawnSide = 1 << 16;

struct Rect {
  int x, y, w, h;
};

// A cell's rectangle relative to the grid window; false for a hidden or empty cell.
bool CellRect(const SWindow& frame, Rect* r) {
  const Widget* w = frame.Get();
  if (!w || !w->visible || w->size.x <= 0 || w->size.y <= 0) return false;
  *r = Rect{w->position.x, w->position.y, w->size.x, w->size.y};
  return true;
}

}  // namespace

void RenderMain::GlInit() {
  stats.renderThreadId = static_cast<int>(syscall(SYS_gettid));
  glGenTextures(kTextureCount, textures.data());

  resources.SetOwner(this);
  resources.Load();
  uiCenter = std::make_shared<UI_Center>(this, &resources);
  uiCenter->Create();
  controlCenter = std::make_shared<Control_Center>(uiCenter.get());
  controlCenter->SetOwner(this);
  controlTopBar = std::make_shared<Control_TopBar>();
  controlTopBar->SetOwner(this);
  uiCenter->columns = 2;
  uiCenter->rows = 2;
  uiCenter->Layout();

  // The host may never send a size, and what it set since the start must not be lost.
  ApplyPendingSettings();
}

void RenderMain::FitPanelToWindow() {
  Size2D size = GetWindowSize();
  if (size.width <= 0 || size.height <= 0) {
    RECT rc{};
    if (GetClientRect(GetHWND(), &rc)) GlResize(rc.right - rc.left, rc.bottom - rc.top);
  }
  controlCenter->OnResize();
}

void RenderMain::GlUpdate() {
  state_->frameCpuStartNs = ThreadCpuNs();
  if (!initialised.load()) return;
  // Every frame, paced or not: a slot that a view has just started to show, or one handed to
  // another stream since its last upload, needs its picture now.
  AssignTextures();
  const int64_t elapsedMs = (SteadyNowNs() - last_update_ns.load()) / 1000000;
  const bool due = elapsedMs >= updateDelayMs.load();
  if (due) last_update_ns = SteadyNowNs();
  for (int t = 0; t < kTextureCount; ++t) {
    const int slot = state_->textureSlot[t];
    if (slot < 0) continue;
    const ChannelSlot& s = channelSlots[slot];
    // Unlocked peek; UploadTexture checks again under the slot's mutex.
    if (state_->mustUpload[t] ||
        (due && s.newFrame.load(std::memory_order_acquire) && s.hasVideo.load())) {
      UploadTexture(slot);
    }
  }
}

void RenderMain::AssignTextures() {
  WallState& st = *state_;
  if (++st.stamp == 0) {  // wrapped: no old mark may pass for this frame's
    st.wantedStamp.fill(0);
    st.drawnStamp.fill(0);
    st.stamp = 1;
  }
  const uint32_t stamp = st.stamp;
  st.wantedCount = 0;
  st.drawnCount = 0;
  // A slot this frame draws at cols x rows (the largest where two views show it), with video or
  // not yet: its next picture comes at that size.
  auto want = [&](int slot, int cols, int rows) {
    if (!IsSlot(slot)) return;
    if (st.drawnStamp[slot] != stamp) {
      if (st.drawnCount == kViewCount) return;
      st.drawnStamp[slot] = stamp;
      st.drawnSize[slot] = {cols, rows};
      st.drawn[st.drawnCount++] = slot;
    } else {
      st.drawnSize[slot] = {std::max(cols, st.drawnSize[slot].cols),
                            std::max(rows, st.drawnSize[slot].rows)};
    }
    if (st.wantedCount == kTextureCount || st.wantedStamp[slot] == stamp ||
        !channelSlots[slot].hasVideo.load()) {
      return;
    }
    st.wantedStamp[slot] = stamp;
    st.wanted[st.wantedCount++] = slot;
  };
  // Only what this frame draws (the drag preview is of a view with a shown cell, at its size): a
  // picture no cell shows costs no upload. A view shown again gets its current picture on its
  // first frame.
  if (controlTopBar->mode == Control_TopBar::Mode_Single) {
    const Widget* single = uiCenter->singleViewWindow.Get();
    if (single) want(0, single->size.x, single->size.y);
  } else if (zoomed) {
    // The zoom scales the window-sized quad; a zoom below 1.0 is drawn as 1.0.
    const double z = std::max(1.0, zoomMouse.GetZoomLevel());
    auto side = [z](double window) {
      return static_cast<int>(std::min(z * static_cast<int>(window), double{kMaxDrawnSide}));
    };
    want(m_video_map.Find(selectedView - 1), side(windowSize.width), side(windowSize.height));
  } else {
    Rect r;
    for (int view = 0; view < kViewCount; ++view) {
      if (CellRect(uiCenter->cellFrames[view], &r)) want(m_video_map.Find(view), r.w, r.h);
    }
  }
  for (int k = 0; k < st.drawnCount; ++k) {
    const int slot = st.drawn[k];
    channelSlots[slot].SetDrawnSize(st.drawnSize[slot]);
  }

  for (int t = 0; t < kTextureCount; ++t) {
    const int slot = st.textureSlot[t];
    if (slot >= 0 && st.wantedStamp[slot] != stamp) FreeTexture(t);
  }
  // Every texture still held shows a wanted slot, so there are enough free ones for the rest.
  int free = 0;
  for (int k = 0; k < st.wantedCount; ++k) {
    const int slot = st.wanted[k];
    const int held = st.slotTexture[slot];
    if (held >= 0) {
      // Emptied and filled between two frames: the texture holds the last stream's picture.
      if (st.textureGeneration[held] != channelSlots[slot].videoGeneration.load()) {
        st.mustUpload[held] = true;
      }
      continue;
    }
    while (st.textureSlot[free] >= 0) ++free;
    st.textureSlot[free] = slot;
    st.slotTexture[slot] = static_cast<int16_t>(free);
    st.mustUpload[free] = true;
  }
}

void RenderMain::FreeTexture(int t) {
  WallState& st = *state_;
  st.slotTexture[st.textureSlot[t]] = -1;
  st.textureSlot[t] = -1;
  st.mustUpload[t] = false;
  st.unshown[t] = false;
  if (st.textureWidth[t] == 0) return;
  // An empty image gives the picture's storage back; the name is kept for the next slot.
  glBindTexture(GL_TEXTURE_2D, textures[t]);
  glTexImage2D(GL_TEXTURE_2D, 0, kTextureInternalFormat, 0, 0, 0, kTextureFormat, kTextureType,
               nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  st.textureWidth[t] = 0;
  st.textureHeight[t] = 0;
}

void RenderMain::UploadTexture(int slot) {
  if (!IsSlot(slot)) return;
  const int t = state_->slotTexture[slot];
  if (t < 0) return;  // no view shows it
  ChannelSlot& s = channelSlots[slot];
  std::lock_guard<std::mutex> lock(s.frameMutex);
  const bool fresh = s.newFrame.load();
  if (!s.hasVideo.load() || (!fresh && !state_->mustUpload[t])) return;
  // Cleared with the copy: the next pass uploads only a picture stored after this one.
  s.newFrame = false;
  state_->mustUpload[t] = false;
  const int w = s.frameMat.cols;
  const int h = s.frameMat.rows;
  const size_t bytes = PictureBytes(h, w);
  if (w <= 0 || h <= 0 || s.pixels.size() < bytes) return;

  glBindTexture(GL_TEXTURE_2D, textures[t]);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // the rows are tightly packed
  if (state_->textureWidth[t] == w && state_->textureHeight[t] == h) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, kTextureFormat, kTextureType, s.pixels.data());
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, kTextureInternalFormat, w, h, 0, kTextureFormat, kTextureType,
                 s.pixels.data());
    state_->textureWidth[t] = w;
    state_->textureHeight[t] = h;
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  state_->textureGeneration[t] = s.videoGeneration.load();
  // A picture shown again in a new texture is not a new picture for the latency figures.
  if (fresh) {
    state_->arrivalNs[t] = s.arrivalNs;
    state_->unshown[t] = true;
  }
  stats.picturesUploaded.fetch_add(1, std::memory_order_relaxed);
  stats.bytesUploaded.fetch_add(static_cast<int64_t>(bytes), std::memory_order_relaxed);
}

bool RenderMain::ViewShowsVideo(int view, int* slot) const {
  const int s = m_video_map.Find(view);
  if (slot) *slot = s;
  // Any slot may be shown; it is drawn once the update hook has given it a texture.
  return IsSlot(s) && channelSlots[s].hasVideo.load();
}

void RenderMain::GlDraw() {
  if (!initialised.load()) return;
  const double W = windowSize.width;
  const double H = windowSize.height;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glViewport(0, 0, static_cast<int>(W), static_cast<int>(H));
  glColor4f(0, 0, 0, 1);
  glClearColor(0, 0, 0, 1);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-W / 2, W / 2, -H / 2, H / 2, W, -W);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glTranslated(-W / 2, H / 2, 0);

  UI_Center& ui = *uiCenter;
  ui.gridWindow.SetVisible(false);
  ui.singleViewWindow.SetVisible(false);
  if (Widget* title = ui.titleLabel.Get()) title->visible = false;

  if (controlTopBar->mode == Control_TopBar::Mode_Single) {
    ui.singleViewWindow.SetVisible(true);
    DrawSingleView();
  } else if (zoomed) {
    DrawZoomedView();
  } else {
    ui.gridWindow.SetVisible(true);
    DrawGrid();
  }
  glDisable(GL_BLEND);

  // The cells follow the size the last resize gave the grid window, and the grid of the host.
  if (Widget* grid = ui.gridWindow.Get()) {
    grid->position.x = 0;
    grid->size = grid->fixedSize;
  }
  ui.Layout();
  stats.framesDrawn.fetch_add(1, std::memory_order_relaxed);

  // Pictures drawn for the first time: how long since their frames left the SDK.
  const int64_t now = SteadyNowNs();
  for (int i = 0; i < kTextureCount; ++i) {
    if (!state_->unshown[i] || !state_->drawnThisFrame[i]) continue;
    state_->unshown[i] = false;
    stats.picturesShown.fetch_add(1, std::memory_order_relaxed);
    if (state_->arrivalNs[i] > 0) stats.RecordLatency(now - state_->arrivalNs[i]);
  }
  state_->drawnThisFrame.fill(false);
  stats.hookCpuNs.fetch_add(ThreadCpuNs() - state_->frameCpuStartNs, std::memory_order_relaxed);
}

void RenderMain::DrawGrid() {
  UI_Center& ui = *uiCenter;
  const Widget* grid = ui.gridWindow.Get();
  const int gx = grid ? grid->position.x : 0;
  for (int i = 0; i < kViewCount; ++i) {
    int slot = -1;
    const bool video = ViewShowsVideo(i, &slot);
    const bool held = ViewHeld(i);
    if (Widget* title = ui.cellTitleLabels[i].Get()) title->visible = !video;
    Rect r;
    if (!CellRect(ui.cellFrames[i], &r)) continue;
    if (video && !held) DrawTexture(gx + r.x, -r.y, r.w, r.h, slot);
    if (i == selectedView - 1) {
      glLineWidth(2.0f);
      glColor3f(1, 0, 0);
      DrawOutline(gx + r.x + 2, -r.y - 2, r.w - 4, r.h - 3);
      glLineWidth(1.0f);
      glColor3f(0, 0, 0);
    }
  }

  Rect r;
  const int target = dropTargetView;
  if (target >= 0 && target < kViewCount && !ViewHeld(target) &&
      CellRect(ui.cellFrames[target], &r)) {
    glColor3f(0, 1, 0);
    DrawOutline(r.x + 2, -r.y - 2, r.w - 4, r.h - 3);
  }

  const int source = dragSourceView;
  int slot = -1;
  if (source >= 0 && source < kViewCount && ViewShowsVideo(source, &slot) &&
      CellRect(ui.cellFrames[source], &r)) {
    const DPoint pan = dragMouse.GetPosMove();
    DrawTexture(static_cast<int>(r.x + pan.x), static_cast<int>(-(r.y + pan.y)), r.w, r.h, slot);
  }
}

void RenderMain::DrawZoomedView() {
  int slot = -1;
  if (!ViewShowsVideo(selectedView - 1, &slot)) {
    ShowBigTitleOver(uiCenter->gridWindow);
    return;
  }
  const double W = windowSize.width;
  const double H = windowSize.height;
  glPushMatrix();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // A zoom below 1.0 has no limits; it is cleared below.
  if (zoomMouse.GetZoomLevel() >= 1.0) ClampZoomPan();
  double z = zoomMouse.GetZoomLevel();
  const DPoint pan = zoomMouse.GetPosMove();
  glOrtho(-W / 2 - z * pan.x, W / 2 - z * pan.x, z * pan.y - H / 2, z * pan.y + H / 2, -W, W);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  if (z < 1.0) {
    zoomMouse.Clear();
    z = 1.0;
  }
  glScaled(z, z, 1);
  DrawTextureCentered(0, -3, static_cast<int>(W), static_cast<int>(H), slot);
  glPopMatrix();
}

void RenderMain::DrawSingleView() {
  UI_Center& ui = *uiCenter;
  if (!channelSlots[0].hasVideo.load()) {
    ShowBigTitleOver(ui.singleViewWindow);
    return;
  }
  // Over the whole of its window: the grid the host has set belongs to the grid mode.
  const Widget* single = ui.singleViewWindow.Get();
  if (!single || single->size.x <= 0 || single->size.y <= 0) return;
  DrawTexture(single->position.x, -single->position.y, single->size.x, single->size.y, 0);
}

void RenderMain::ShowBigTitleOver(const SWindow& area) {
  Widget* title = uiCenter->titleLabel.Get();
  const Widget* r = area.Get();
  if (!title || !r || title->baseSize.x <= 0) return;
  const double s = static_cast<double>(r->size.x) / title->baseSize.x * 0.5;
  const double tw = title->baseSize.x * s;
  const double th = title->baseSize.y * s;
  // Centred across the area's width from x = 0, as the area starts at the window's edge.
  title->position = {static_cast<int>((r->size.x - tw) * 0.5),
                     static_cast<int>(r->position.y + (r->size.y - th) * 0.5)};
  title->size = {static_cast<int>(tw), static_cast<int>(th)};
  title->visible = true;
}

void RenderMain::DrawTexture(int x, int y, int width, int height, int slot) {
  DrawQuad(slot, static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + width),
           static_cast<float>(y - height));
}

void RenderMain::DrawTextureCentered(int cx, int cy, int width, int height, int slot) {
  const float hw = width * 0.5f;
  const float hh = height * 0.5f;
  DrawQuad(slot, cx - hw, cy + hh, cx + hw, cy - hh);
}

void RenderMain::DrawQuad(int slot, float left, float top, float right, float bottom) {
  // A slot can have video before the update hook has given it a texture with an image, or be
  // handed to another stream between this frame's update and its drawing.
  const int t = IsSlot(slot) ? state_->slotTexture[slot] : -1;
  if (t < 0 || state_->textureWidth[t] == 0 ||
      state_->textureGeneration[t] != channelSlots[slot].videoGeneration.load()) {
    return;
  }
  glBindTexture(GL_TEXTURE_2D, textures[t]);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glEnable(GL_TEXTURE_2D);
  // The texture's first row is the top of the picture: it lies along the top edge.
  glBegin(GL_QUADS);
  glTexCoord2d(0, 0);
  glVertex2d(left, top);
  glTexCoord2d(1, 0);
  glVertex2d(right, top);
  glTexCoord2d(1, 1);
  glVertex2d(right, bottom);
  glTexCoord2d(0, 1);
  glVertex2d(left, bottom);
  glEnd();
  glDisable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
  state_->drawnThisFrame[t] = true;
  stats.picturesDrawn.fetch_add(1, std::memory_order_relaxed);
}

void RenderMain::DrawOutline(float x, float y, float width, float height) {
  glBegin(GL_LINE_LOOP);
  glVertex2d(x, y);
  glVertex2d(x, y - height);
  glVertex2d(x + width, y - height);
  glVertex2d(x + width, y);
  glEnd();
}
