#include "channel_slot.h"

bool ChannelSlot::StoreFrame(int rows, int cols, PictureBuffer& picture, int source,
                             const StoreGuard& guard, bool* replaced) {
  std::lock_guard<std::mutex> lock(frameMutex);
  if (!guard.Current()) return false;
  if (replaced) *replaced = newFrame.load(std::memory_order_relaxed);
  pixels.swap(picture);
  frameMat = cv::Mat(rows, cols, CV_8UC(kPictureBytesPerPixel), pixels.data());
  arrivalNs = guard.ArrivalNs();
  sourceType = source;
  hasVideo = true;
  newFrame = true;
  return true;
}

void ChannelSlot::ClearVideo() {
  std::lock_guard<std::mutex> lock(frameMutex);
  hasVideo = false;
  newFrame = false;
  videoGeneration.fetch_add(1);
  quality = StreamQuality_Unknown;
  // A closed view's picture is never drawn again; its slot may be one of hundreds.
  PictureBuffer().swap(pixels);
  frameMat = cv::Mat();
  arrivalNs = 0;
}

void ChannelSlot::Reset() {
  ClearVideo();
  sourceType = SlotSource_None;
}
