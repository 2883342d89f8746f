// The library's frame sink: decoded pictures go into the current viewer's channel slots, and
// are dropped while there is no viewer.
#pragma once

#include "frame_sink.h"

class RenderMainHolder;

class ViewerFrameSink : public FrameSink {
 public:
  explicit ViewerFrameSink(const RenderMainHolder& holder) : holder_(holder) {}
  void StoreFrame(int channel, int rows, int cols, PictureBuffer& picture, int sourceType,
                  const StoreGuard& guard) override;

 private:
  const RenderMainHolder& holder_;
};
