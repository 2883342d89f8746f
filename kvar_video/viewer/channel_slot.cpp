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

void ChannelSlot::MovePictureTo(ChannelSlot& to) {
  PictureBuffer picture;
  int rows = 0, cols = 0, source = SlotSource_None;
  {
    std::lock_guard<std::mutex> lock(frameMutex);
    if (!hasVideo) return;
    picture.swap(pixels);
    rows = frameMat.rows;
    cols = frameMat.cols;
    source = sourceType;
    frameMat = cv::Mat();
    hasVideo = false;
    newFrame = false;
  }
  std::lock_guard<std::mutex> lock(to.frameMutex);
  if (to.hasVideo) return;
  to.pixels.swap(picture);
  to.frameMat = cv::Mat(rows, cols, CV_8UC(kPictureBytesPerPixel), to.pixels.data());
  to.arrivalNs = 0;  // shown before: no latency to measure
  to.sourceType = source;
  to.hasVideo = true;
  to.newFrame = true;
}

void ChannelSlot::SetDrawnSize(PictureSize size) {
  const uint64_t packed = static_cast<uint64_t>(static_cast<uint32_t>(size.cols)) << 32 |
                          static_cast<uint32_t>(size.rows);
  if (drawnSize_.load(std::memory_order_relaxed) != packed) drawnSize_.store(packed);
}

PictureSize ChannelSlot::DrawnSize() const {
  const uint64_t packed = drawnSize_.load();
  return {static_cast<int>(packed >> 32), static_cast<int>(packed & 0xffffffffu)};
}
