#include "channel_slot.h"

bool ChannelSlot::StoreFrame(int rows, int cols, std::vector<uint8_t>& bgr, int source,
                             const StoreGuard& guard) {
  std::lock_guard<std::mutex> lock(frameMutex);
  if (!guard.Current()) return false;
  pixels.swap(bgr);
  frameMat = cv::Mat(rows, cols, CV_8UC3, pixels.data());
  sourceType = source;
  hasVideo = true;
  newFrame = true;
  return true;
}
