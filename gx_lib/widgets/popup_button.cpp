#include "popup_button.h"

#include "gl_device.h"

PopupButton::PopupButton(Widget* parent, const std::string& caption, gxFont* font)
    : Button(parent, caption, font), popup_(nullptr) {
  flags_ = ButtonToggle | ButtonPopup;
  // After the button among the parent's children: drawn above it and offered events first.
  auto popup = std::make_shared<Popup>(parent, this);
  popup->size = glm::ivec2(320, 350);
  popup->visible = false;
  popup_ = popup.get();
  popupRef_ = popup;
  if (!AdoptUi(this, popup)) ownPopup_ = std::move(popup);
}

PopupButton::~PopupButton() {
  // The screen's device may have freed the popup first when the whole screen goes.
  if (const std::shared_ptr<Popup> popup = popupRef_.lock()) {
    popup->visible = false;
    popup->parentWindow = nullptr;  // a relative placement must not follow a freed button
  }
}

void PopupButton::Draw(double scale) {
  if (popup_) popup_->visible = pushed;
  Button::Draw(scale);
}
