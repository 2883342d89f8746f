#include "viewer_frame_sink.h"

#include "render_main.h"
#include "render_main_holder.h"

void ViewerFrameSink::StoreFrame(int channel, int rows, int cols, PictureBuffer& picture,
                                 int sourceType, const StoreGuard& guard) {
  if (static_cast<unsigned>(channel) >= static_cast<unsigned>(RenderMain::kChannelSlotCount)) {
    return;
  }
  const std::shared_ptr<RenderMain> viewer = holder_.Get();
  if (!viewer) return;
  bool replaced = false;
  if (!viewer->channelSlots[channel].StoreFrame(rows, cols, picture, sourceType, guard,
                                                &replaced)) {
    // Its slot was closed or handed on after the packet was queued.
    viewer->stats.picturesDropped.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  viewer->stats.picturesStored.fetch_add(1, std::memory_order_relaxed);
  viewer->stats.bytesStored.fetch_add(static_cast<int64_t>(PictureBytes(rows, cols)),
                                      std::memory_order_relaxed);
  if (replaced) viewer->stats.picturesReplaced.fetch_add(1, std::memory_order_relaxed);
}

PictureSize ViewerFrameSink::DrawnSize(int channel) const {
  if (static_cast<unsigned>(channel) >= static_cast<unsigned>(RenderMain::kChannelSlotCount)) {
    return {};
  }
  const std::shared_ptr<RenderMain> viewer = holder_.Get();
  if (!viewer || viewer->picturesAtDecodedSize.load(std::memory_order_relaxed)) return {};
  return viewer->channelSlots[channel].DrawnSize();
}
