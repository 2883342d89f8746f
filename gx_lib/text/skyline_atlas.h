// Skyline packer of the glyph atlas: places rectangles into a fixed width x height area, lowest
// first, and never moves or frees one (Reset starts over). Not thread-safe; its stash's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class SkylineAtlas {
 public:
  // A node says that texels x to x + width - 1 are taken from row 0 down to row y - 1.
  struct Node {
    int16_t x, y, width;
  };

  SkylineAtlas(int width, int height);

  // Places w x h; false when it does not fit. w and h must be at least 1.
  bool AddRect(int w, int h, int* x, int* y);
  // Back to the single node (0, 0, width).
  void Reset();

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<Node>& Nodes() const { return nodes_; }

 private:
  // The y at which a w x h rectangle dropped at node i rests, or -1 when it does not fit.
  int RectFits(size_t i, int w, int h) const;
  void AddSkylineLevel(size_t idx, int x, int y, int w, int h);

  int width_;
  int height_;
  std::vector<Node> nodes_;
};
