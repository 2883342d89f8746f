// The viewer's shared fonts and images: three fonts and 36 images made on the viewer's screen
// by its init hook, on the render thread (where the screen's context is current, so each gets
// its texture). The wrappers name toolkit objects that the screen's device owns; nothing here
// is released by hand.
#pragma once

#include <array>

#include "gx_wrappers.h"

class Resource_Main : public SOpenGl_Interface {
 public:
  static constexpr int kImageCount = 36;
  // Images the cells' close buttons draw: normal, mouse-over, pushed.
  static constexpr int kCloseNormal = 2;
  static constexpr int kCloseOver = 3;
  static constexpr int kClosePushed = 4;

  ~Resource_Main() override {}
  void SetOwner(SOpenGl* owner) override { this->owner = owner; }
  // Render thread, once, after SetOwner. A missing file gives an empty image and loading goes on.
  void Load();

  SFont baseFont;
  SFont uiFont;
  SFont titleFont;
  std::array<SImage, kImageCount> images;
  SOpenGl* owner = nullptr;
};
