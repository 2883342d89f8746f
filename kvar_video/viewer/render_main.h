// The single viewer object: the toolkit screen that draws the video wall, and the holder of the
// 2000 channel slots and the view map that the stream side fills.
#pragma once

#include <array>
#include <atomic>

#include "SOpenGl.h"
#include "channel_slot.h"
#include "view_channel_map.h"

class RenderMain : public SOpenGl {
 public:
  static constexpr int kChannelSlotCount = ::kChannelSlotCount;

  RenderMain();
  // Closes the screen first (the render thread is stopped and joined), then releases the rest.
  ~RenderMain() override;

  void GlInit() override;
  void GlUpdate() override;
  void GlDraw() override;
  void OnGlKeyEvent(KeyEvent event, int x, int y, int delta) override;

  // Index = channel slot = decoder channel (and, below 128, texture).
  std::array<ChannelSlot, kChannelSlotCount> channelSlots;
  ViewChannelMap m_video_map;
  // The view the popup menu was last opened on: its commands act on it, whatever the selection
  // has become meanwhile. -1 before the first menu.
  std::atomic<int> menuView{-1};
};
