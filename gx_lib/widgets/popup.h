// A panel that places itself at every frame: at an absolute position, or beside the widget it
// belongs to. Popup buttons and combo boxes make one for themselves.
//
// Threads: as Window: drawing on the render thread, everything else serialised with the frames.
#pragma once

#include <glm/vec2.hpp>

#include "gx_export.h"
#include "window.h"

// How a popup is placed at each draw; any other value leaves its position alone.
enum SPopupPosition : int {
  SPopupPosition_Absolute = 0,  // at Popup::absolutePosition
  SPopupPosition_Relative = 1,  // beside Popup::parentWindow
};

class GX_API Popup : public Window {
 public:
  // parentWindow is the widget a relative popup follows (not owned); only its Widget fields
  // are read, so a popup button can hand itself in.
  Popup(Widget* parent, Widget* parentWindow);
  ~Popup() override;

  void Draw(double scale) override;
  // With no layout and a single child, the child fills the popup.
  void performLayout() override;

  int placement;  // SPopupPosition
  glm::ivec2 absolutePosition;
  Widget* parentWindow;
  glm::ivec2 anchorPosition;  // offset from the parent window's position; nothing changes it
  int anchorHeight;           // subtracted from y in the relative placement

 protected:
  // Hides the popup when its parent window or an ancestor of it is hidden, and moves it beside
  // the parent window.
  void refreshRelativePlacement() override;
};
