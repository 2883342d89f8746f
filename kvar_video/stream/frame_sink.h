// Where the decoder delivers its pictures, and the size it converts them to. The library's sink
// stores them into the viewer's channel slots and gives the size the wall draws each slot at;
// benchmarks and tests put their own in its place.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "picture_buffer.h"
#include "picture_layout.h"

// Tells a store whether its channel was closed after the picture's packet was queued. A sink
// checks it under the lock that guards what it stores, so a close that has returned is never
// followed by a stale picture. It also carries when the SDK handed the packet over (steady
// clock, nanoseconds), from which the wall measures how long a picture takes to show.
class StoreGuard {
 public:
  StoreGuard(const std::atomic<uint32_t>& generation, uint32_t expected, int64_t arrivalNs = 0)
      : generation_(generation), expected_(expected), arrivalNs_(arrivalNs) {}
  bool Current() const { return generation_.load(std::memory_order_acquire) == expected_; }
  int64_t ArrivalNs() const { return arrivalNs_; }

 private:
  const std::atomic<uint32_t>& generation_;
  const uint32_t expected_;
  const int64_t arrivalNs_;
};

// Channel slots, 0 to 1999: one number for a stream's slot and its decoder channel.
inline constexpr int kChannelSlotCount = 2000;

// Source types a stored picture carries: the SDK whose stream delivered it.
enum SlotSource : int {
  SlotSource_None = 0,
  SlotSource_VideoNetClient = 1,
  SlotSource_P2P = 2,
};

// A picture's size in pixels; 0 x 0 when nothing is known.
struct PictureSize {
  int cols = 0;
  int rows = 0;
};

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // The size the channel's pictures are drawn at now: the decoder converts each picture to it,
  // never above the decoded size, so no pixel is moved that no screen shows. 0 x 0 (a channel no
  // view has drawn yet, or a sink that draws nothing) keeps the decoded size. Asked on a decoder
  // worker before every picture's conversion; the answer may change between two pictures.
  virtual PictureSize DrawnSize(int /*channel*/) const { return {}; }
  // A picture of rows x cols in the picture layout (picture.size() is PictureBytes(rows, cols)).
  // The sink may swap picture with a buffer of its own, which the decoder then reuses for the
  // next picture of the channel. Runs on a decoder worker, several at once for different
  // channels, never two at once for one channel.
  virtual void StoreFrame(int channel, int rows, int cols, PictureBuffer& picture, int sourceType,
                          const StoreGuard& guard) = 0;
};
