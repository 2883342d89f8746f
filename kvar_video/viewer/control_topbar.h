// Holder of the viewer mode: 0 shows the grid of views (or the zoomed view), 1 the single view
// of channel slot 0. Made by the viewer's init hook; the mode is written by kvVideoMode and
// read by the draw hook and the input hook, all under the screen's UI lock.
#pragma once

#include "SOpenGl.h"

class RenderMain;

class Control_TopBar : public SOpenGl_Interface {
 public:
  enum Mode : int { Mode_Grid = 0, Mode_Single = 1 };

  ~Control_TopBar() override {}
  void SetOwner(SOpenGl* owner) override;

  int mode = Mode_Grid;  // UI lock
  RenderMain* owner = nullptr;
};
