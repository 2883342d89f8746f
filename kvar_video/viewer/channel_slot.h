// The hand-off record of one stream: the registration writes the stream's identity, the decoder
// stores each picture, the wall uploads the latest one, the close commands reset it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <opencv2/core/mat.hpp>
#include <vector>

#include "frame_sink.h"

enum StreamQuality : int {
  StreamQuality_Unknown = 0,
  StreamQuality_Low = 1,
  StreamQuality_High = 2,
};

class ChannelSlot {
 public:
  ChannelSlot() = default;
  ChannelSlot(const ChannelSlot&) = delete;
  ChannelSlot& operator=(const ChannelSlot&) = delete;

  // Guards pixels, frameMat and arrivalNs: while it is free, pixels holds exactly
  // PictureBytes(frameMat.rows, frameMat.cols) bytes. newFrame and hasVideo change under it too,
  // so an upload that clears newFrame has copied exactly the picture that set it.
  std::mutex frameMutex;
  std::atomic<int> sourceType{SlotSource_None};
  std::atomic<int> quality{StreamQuality_Unknown};
  std::atomic<bool> hasVideo{false};
  // The stream's identity, written by its registration before the SDK delivers frames. The
  // full 64-bit handle is kept for the SDK calls that stop and disconnect the stream; the
  // family (a SlotSource value) says which SDK they go to, before any picture has come.
  std::atomic<int64_t> hStream{0};
  std::atomic<int> huser{0};
  std::atomic<int> view_channel{0};
  std::atomic<int> streamFamily{SlotSource_None};
  PictureBuffer pixels;   // the latest picture in the picture layout
  cv::Mat frameMat;       // geometry of pixels: rows = height, cols = width
  int64_t arrivalNs = 0;  // when the SDK handed over the frame of the picture in pixels
  // Set by each store, cleared by the upload that copies the picture.
  std::atomic<bool> newFrame{false};
  // Raised by each ClearVideo (under the frame mutex): a picture stored since belongs to what
  // came after, possibly another stream, even when no upload pass saw the slot without video.
  std::atomic<uint32_t> videoGeneration{0};
  // The size the wall draws the slot at, which the decoder converts its pictures to: written by
  // the render thread whenever a frame draws it at another size, read by the decoder before each
  // picture. 0 x 0 until a frame has drawn it; a slot no frame draws keeps its last size.
  void SetDrawnSize(PictureSize size);
  PictureSize DrawnSize() const;

  // Takes a decoded picture of rows x cols (PictureBytes(rows, cols) bytes) by swapping
  // buffers, so the decoder gets the slot's previous buffer back for its next picture. Nothing
  // is stored when the guard says the channel was closed after the picture's packet was queued.
  // *replaced (when given) tells whether the picture displaced one no upload had taken.
  bool StoreFrame(int rows, int cols, PictureBuffer& picture, int source, const StoreGuard& guard,
                  bool* replaced = nullptr);
  // A closed stream: no video, no new picture, no quality, the picture's memory freed (under the
  // frame mutex). The identity and the source stay, so the view keeps its slot and shows its
  // title.
  void ClearVideo();
  // Hands this slot's picture to to, which shows it until a picture of its own arrives (nothing
  // when to has one already or this slot has none). Takes the two frame mutexes one at a time.
  void MovePictureTo(ChannelSlot& to);
  // A slot handed to another stream: ClearVideo, and no source either, so nothing of the last
  // stream speaks for the next one.
  void Reset();

 private:
  std::atomic<uint64_t> drawnSize_{0};  // cols in the high half, rows in the low
};
