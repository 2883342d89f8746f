// The viewer's own bookkeeping that no other part reads: which slot each texture shows and what
// it holds, and the host's settings made before the init hook had finished. Internal to the
// viewer's sources.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

#include "render_main.h"

struct WallState {
  WallState() {
    textureSlot.fill(-1);
    slotTexture.fill(-1);
  }

  // Render thread only. The textures follow what the views show: textureSlot is the slot each
  // texture holds a picture of (-1 free), slotTexture the way back (-1 none).
  std::array<int, RenderMain::kTextureCount> textureSlot;
  std::array<int16_t, RenderMain::kChannelSlotCount> slotTexture;
  // The slots this frame draws; wantedStamp[slot] == stamp marks them without clearing the array
  // every frame.
  std::array<int, RenderMain::kTextureCount> wanted{};
  int wantedCount = 0;
  std::array<uint32_t, RenderMain::kChannelSlotCount> wantedStamp{};
  uint32_t stamp = 0;
  // The slots this frame draws, with video or not, and the size it draws each at, marked by
  // drawnStamp like wantedStamp; what each slot's next picture is converted to.
  std::array<int, RenderMain::kViewCount> drawn{};
  int drawnCount = 0;
  std::array<uint32_t, RenderMain::kChannelSlotCount> drawnStamp{};
  std::array<PictureSize, RenderMain::kChannelSlotCount> drawnSize{};
  // Per texture: its slot's picture must be uploaded although no new one came (just assigned,
  // or its slot emptied and filled again), the picture size it was last given storage for (0:
  // none), the slot's videoGeneration of the picture it holds, when the SDK handed over the
  // frame of that picture, whether a frame has drawn it yet, and whether this frame has.
  std::array<bool, RenderMain::kTextureCount> mustUpload{};
  std::array<int, RenderMain::kTextureCount> textureWidth{};
  std::array<int, RenderMain::kTextureCount> textureHeight{};
  std::array<uint32_t, RenderMain::kTextureCount> textureGeneration{};
  std::array<int64_t, RenderMain::kTextureCount> arrivalNs{};
  std::array<bool, RenderMain::kTextureCount> unshown{};
  std::array<bool, RenderMain::kTextureCount> drawnThisFrame{};
  int64_t frameCpuStartNs = 0;  // the render thread's CPU clock when this frame's update began

  // Guards the pending settings and the change of RenderMain::initialised; taken inside the UI
  // lock. Each setting is kept apart from the others, the last one of each kind wins.
  std::mutex pendingMutex;
  bool gridPending = false;
  int pendingColumns = 0;
  int pendingRows = 0;
  bool modePending = false;
  int pendingMode = 0;
  bool titlePending = false;
  std::string pendingTitle;
  bool sizePending = false;  // a size set while there was no screen to take it
  int pendingWidth = 0;
  int pendingHeight = 0;

  // Serialises opening the screen with another opening and with its closing.
  std::mutex screenMutex;
};
