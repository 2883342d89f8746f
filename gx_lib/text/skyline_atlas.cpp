// Skyline packing: each rectangle rests on the lowest skyline span it fits, the narrowest span
// winning a tie, and the skyline is then cut and merged so its nodes stay sorted and gapless.
#include "skyline_atlas.h"

#include <algorithm>

SkylineAtlas::SkylineAtlas(int width, int height)
    : width_(std::clamp(width, 1, 32767)), height_(std::clamp(height, 1, 32767)) {
  nodes_.reserve(256);
  Reset();
}

void SkylineAtlas::Reset() {
  nodes_.clear();
  nodes_.push_back({0, 0, static_cast<int16_t>(width_)});
}

int SkylineAtlas::RectFits(size_t i, int w, int h) const {
  const int x = nodes_[i].x;
  if (x + w > width_) return -1;
  int y = nodes_[i].y;
  int spaceLeft = w;
  while (spaceLeft > 0) {
    if (i == nodes_.size()) return -1;
    y = std::max(y, static_cast<int>(nodes_[i].y));
    if (y + h > height_) return -1;
    spaceLeft -= nodes_[i].width;
    ++i;
  }
  return y;
}

void SkylineAtlas::AddSkylineLevel(size_t idx, int x, int y, int w, int h) {
  nodes_.insert(
      nodes_.begin() + static_cast<std::ptrdiff_t>(idx),
      Node{static_cast<int16_t>(x), static_cast<int16_t>(y + h), static_cast<int16_t>(w)});
  // Cut the nodes that the new one shadows.
  for (size_t i = idx + 1; i < nodes_.size();) {
    const int prevEnd = nodes_[i - 1].x + nodes_[i - 1].width;
    if (nodes_[i].x >= prevEnd) break;
    const int shrink = prevEnd - nodes_[i].x;
    nodes_[i].x = static_cast<int16_t>(nodes_[i].x + shrink);
    nodes_[i].width = static_cast<int16_t>(nodes_[i].width - shrink);
    if (nodes_[i].width > 0) break;
    nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // Merge equal heights.
  for (size_t i = 0; i + 1 < nodes_.size();) {
    if (nodes_[i].y == nodes_[i + 1].y) {
      nodes_[i].width = static_cast<int16_t>(nodes_[i].width + nodes_[i + 1].width);
      nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(i + 1));
    } else {
      ++i;
    }
  }
}

bool SkylineAtlas::AddRect(int w, int h, int* rx, int* ry) {
  if (w < 1 || h < 1 || w > width_ || h > height_) return false;
  int bestH = height_, bestW = width_, bestX = 0, bestY = 0;
  size_t best = nodes_.size();
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const int y = RectFits(i, w, h);
    if (y < 0) continue;
    // A rectangle that reaches the bottom row exactly still fits.
    if (best == nodes_.size() || y + h < bestH || (y + h == bestH && nodes_[i].width < bestW)) {
      best = i;
      bestW = nodes_[i].width;
      bestH = y + h;
      bestX = nodes_[i].x;
      bestY = y;
    }
  }
  if (best == nodes_.size()) return false;
  AddSkylineLevel(best, bestX, bestY, w, h);
  *rx = bestX;
  *ry = bestY;
  return true;
}
