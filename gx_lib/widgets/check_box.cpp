/*
 * Draws a square box with its caption and flips the checked state when a left press is followed by
 * a release inside the widget. The pressed flag carries the gesture between the two events and
 * also drives the preview in Draw.
 */
#include "check_box.h"

#include "font_internal.h"
#include "widget_draw.h"

CheckBox::CheckBox(Widget* parent, const std::string& caption, const std::function<void(bool)>& cb,
                   gxFont* font, int)
    : Widget(parent),
      callback(cb),
      caption_(caption),
      color_(0.0f, 0.0f, 0.0f, 0.0f),
      pressed(false),
      checked_(false),
      textFont(font),
      fontSize(16) {}

CheckBox::~CheckBox() {}

void CheckBox::setFontAlign(FONTAlign x, FONTAlign y) {
  if (textFont) textFont->align = x | y;
}

void CheckBox::Draw(double) {
  const int x = position.x;
  const int y = position.y;
  const int h = size.y;
  // While the button is held the box shows the state a release would give.
  const unsigned char* box = (checked_ != pressed) ? rawImages[3] : rawImages[0];
  drawRawImageRect(static_cast<float>(x), static_cast<float>(-y), box, h, h);
  if (!textFont) return;
  Color opaque = color_;
  opaque.a = 255.0f;
  textFont->color = PackTextColor(opaque);
  textFont->align = ALIGN_LEFT | ALIGN_MIDDLE;
  // The caption starts 10 units right of the box and is centred on it: y 20 and h 16 give -28.
  widget_draw::Text(textFont, caption_, static_cast<float>(x + h + 10),
                    -(static_cast<float>(y) + static_cast<float>(h) / 2.0f),
                    static_cast<float>(fontSize));
}

bool CheckBox::mouseButtonEvent(const glm::ivec2& p, int button, bool down, int modifiers) {
  Widget::mouseButtonEvent(p, button, down, modifiers);
  if (button != 0) return false;
  if (down) {
    pressed = true;
  } else if (pressed) {
    pressed = false;
    // A release outside cancels the click: pressed is already cleared and checked_ stays as it
    // was.
    if (contains(p)) {
      checked_ = !checked_;
      if (callback) {
        const std::function<void(bool)> call = callback;  // it may replace itself
        call(checked_);
      }
    }
  }
  return true;
}
