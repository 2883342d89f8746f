// A widget that, drawn last, reads back what its screen's frame has drawn so far: the tests'
// window onto real pixels.
#pragma once

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "widget.h"

// Drawn last, it reads back what the frame has drawn so far (rows bottom first, RGB).
class ProbeWidget : public Widget {
 public:
  explicit ProbeWidget(Widget* parent) : Widget(parent) {}
  // Takes the probe out of its parent's children while the parent still lives, so no later
  // frame draws it once it is gone. Under the screen's UI lock.
  void Detach() {
    if (!parent) return;
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent = nullptr;
  }
  void Draw(double) override {
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    std::vector<unsigned char> pixels(static_cast<size_t>(vp[2]) * vp[3] * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, vp[2], vp[3], GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    std::lock_guard<std::mutex> lock(mutex_);
    width_ = vp[2];
    height_ = vp[3];
    pixels_.swap(pixels);
    ++captures_;
  }
  // Waits for two more frames, so the capture reflects every change made before the call.
  bool Fresh() {
    const int target = Captures() + 2;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Captures() < target) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  int Captures() {
    std::lock_guard<std::mutex> lock(mutex_);
    return captures_;
  }
  // Colour at window pixel (x, y), y from the top; (-1, -1, -1) outside the capture.
  std::tuple<int, int, int> At(int x, int y) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {-1, -1, -1};
    const size_t i = (static_cast<size_t>(height_ - 1 - y) * width_ + x) * 3;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
  }

 private:
  std::mutex mutex_;
  std::vector<unsigned char> pixels_;
  int width_ = 0;
  int height_ = 0;
  int captures_ = 0;
};
