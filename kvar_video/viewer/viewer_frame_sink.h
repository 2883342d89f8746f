// The library's frame sink: decoded pictures go into the current viewer's channel slots, and
// are dropped while there is no viewer. The size each slot is converted to is the one the
// viewer's wall last drew it at (the decoded size while there is no viewer, or while the viewer
// asks for pictures at their decoded size).
#pragma once

#include "frame_sink.h"

class RenderMainHolder;

class ViewerFrameSink : public FrameSink {
 public:
  explicit ViewerFrameSink(const RenderMainHolder& holder) : holder_(holder) {}
  void StoreFrame(int channel, int rows, int cols, PictureBuffer& picture, int sourceType,
                  const StoreGuard& guard) override;
  PictureSize DrawnSize(int channel) const override;

 private:
  const RenderMainHolder& holder_;
};
