// A toggle button that owns a popup, shown while the button is pushed. Pressing another popup
// button among its siblings releases it.
//
// The popup is placed among the button's parent's children, right after the button. Its owner is
// the device of the button's screen, so it lives as long as that screen; a button whose tree has
// no registered screen keeps it itself.
//
// Threads: as Button.
#pragma once

#include <memory>
#include <string>

#include "button.h"
#include "gx_export.h"
#include "popup.h"

class GX_API PopupButton : public Button {
 public:
  PopupButton(Widget* parent, const std::string& caption, gxFont* font);
  // Hides the popup when it is still alive and leaves it among the parent's children.
  ~PopupButton() override;

  // The popup shows the button's pushed state from this frame on.
  void Draw(double scale) override;

  Popup* popup() { return popup_; }
  const Popup* popup() const { return popup_; }

 protected:
  Popup* popup_;

 private:
  std::weak_ptr<Popup> popupRef_;    // the popup, wherever it is owned
  std::shared_ptr<Popup> ownPopup_;  // set only when no screen's device took it
};
