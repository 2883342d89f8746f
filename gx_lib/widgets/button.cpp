/*
 * Draws a push button and turns presses and releases of mouse button 0 into changes of its pushed
 * state. That state links the two halves: mouseButtonEvent sets it, and drawing picks the image,
 * colours and content offset from it. Draw prepares both fonts first, because
 * DrawButtonTextAndIcon passes centre points and relies on centred alignment. A press releases
 * competing radio or popup buttons before it updates this one. Callbacks may change buttons in
 * mid-event, so they run from copies while the event is counted.
 */
#include "button.h"

#include <GL/glew.h>

#include "gl_render.h"
#include "font_internal.h"
#include "gx_font.h"
#include "widget_draw.h"

namespace {

// Counts a running mouse event of a button, so that its owner knows not to free it yet.
class EventScope {
 public:
  explicit EventScope(int& depth) : depth_(depth) { ++depth_; }
  // Writes into the button, so the button must still exist when its handler returns, even if a
  // callback dropped it from the tree.
  ~EventScope() { --depth_; }
  EventScope(const EventScope&) = delete;
  EventScope& operator=(const EventScope&) = delete;

 private:
  int& depth_;
};

// Calls a copy: the callback may replace or drop the one stored while it runs.
template <typename F, typename... Args>
void CallCopy(const F& stored, Args... args) {
  if (!stored) return;
  // Replacing the stored function while it runs would destroy the captures it is still using; the
  // copy keeps them alive until the call ends.
  const F call = stored;
  call(args...);
}

}  // namespace

Button::Button(Widget* parent, const std::string& caption, gxFont* textFont)
    : Button(parent, caption, textFont, nullptr) {}

Button::Button(Widget* parent, const std::string& caption, gxFont* textFont, gxFont* iconFont)
    : Widget(parent),
      caption_(caption),
      icon_(0),
      iconPosition_(LeftCentered),
      flags_(ButtonNormal),
      textFont_(textFont),
      iconFont_(iconFont),
      eventDepth_(0) {
  textFontSize = 15;
  image = nullptr;
  overImage = nullptr;
  pushedImage = nullptr;
  // Needs flags_ already set to ButtonNormal, or it returns without assigning a colour.
  SetButtonColor();
}

Button::~Button() {}

void Button::SetButtonColor() {
  if (flags_ != ButtonNormal) return;
  foregroundColor = Color(255, 255, 255, 255);
  backgroundColor = Color(45, 50, 60, 0);
  frameColor = Color(80, 85, 100, 255);
  foregroundSelectColor = Color(255, 255, 255, 255);
  backgroundSelectColor = Color(29, 88, 130, 255);
  frameSelectColor = Color(80, 85, 100, 255);
  foregroundDisableColor = Color(128, 128, 128, 255);
  backgroundDisableColor = Color(60, 65, 75, 255);
  frameDisableColor = Color(80, 85, 100, 255);
  foregroundOverColor = foregroundColor;
  backgroundOverColor = Color(60, 60, 60, 255);
  foregroundOldOverColor = foregroundColor;
  backgroundOldOverColor = backgroundColor;
}

void Button::setCallback(const std::function<void()>& cb) {
  // A disabled button ignores the call and keeps the callback it had.
  if (enabled) callback = cb;
}

void Button::Draw(double scale) {
  DrawButtonBgImage();
  const unsigned int packed = PackTextColor(textColor);
  for (gxFont* font : {textFont_, iconFont_}) {
    if (!font) continue;
    font->align = ALIGN_CENTER | ALIGN_MIDDLE;
    font->color = packed;
  }
  DrawButtonTextAndIcon(scale);
  Widget::Draw(scale);
}

void Button::DrawButtonBgImage() {
  // Pushed wins over hover, so a held button shows pushedImage with the mouse on it too.
  gxImage* state = pushed ? pushedImage : (mouseFocus ? overImage : image);
  widget_draw::WidgetImage(state, position.x, position.y, size.x, size.y);
}

void Button::DrawButtonTextAndIcon(double scale) {
  const float X = static_cast<float>(position.x);
  const float Y = static_cast<float>(position.y);
  const float W = static_cast<float>(size.x);
  const float H = static_cast<float>(size.y);
  const float cx = X + W / 2.0f;
  const float cy = Y + H / 2.0f;
  const float f =
      static_cast<float>(textFontSize);  // the icon is taken as wide as the text is high
  glm::vec2 iconAt(cx, cy);
  glm::vec2 textAt(cx, cy);
  // With only a caption or only an icon, that one stays at the button's centre and iconPosition_
  // has no effect.
  if (icon_ != 0 && !caption_.empty() && textFont_) {
    float bounds[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const float tw = textFont_->TextBounds(0.0f, 0.0f, caption_.c_str(), nullptr, bounds);
    const float gap = 0.15f * H;
    switch (iconPosition_) {
      case Left:
        iconAt = {X + 8.0f + f / 2.0f, cy};
        // Half an icon right of centre is the middle of what the icon width leaves: with X 0, W
        // 100 and f 15, the rest spans 15 to 100 and its centre is 57.5.
        textAt = {cx + f / 2.0f, cy};
        break;
      case LeftCentered: {
        // Centres icon, gap and caption as one block. With X 0, W 100, H 20, f 15 and tw 42 the
        // gap is 3 and the block 60, so it starts at 20, the icon centre is 27.5 and the caption
        // centre 59.
        const float ix = X + (W - (gap + f + tw)) / 2.0f + f / 2.0f;
        iconAt = {ix, cy};
        textAt = {ix + f / 2.0f + gap + tw / 2.0f, cy};
        break;
      }
      case RightCentered: {
        const float tx = X + (W - (tw + gap + f)) / 2.0f + tw / 2.0f;
        iconAt = {tx + tw / 2.0f + gap + f / 2.0f, cy};
        textAt = {tx, cy};
        break;
      }
      case Right:
        iconAt = {static_cast<float>(position.x + size.x) - 8.0f - f / 2.0f, cy};
        textAt = {cx - f / 2.0f, cy};
        break;
      case Top: {
        // The block is 3.5 text heights, with half a height left free above the icon. With Y 0, H
        // 60 and f 15 it starts at 3.75, giving centres 18.75 and 48.75.
        const float iy = Y + (H - 3.5f * f) / 2.0f + f;
        iconAt = {cx, iy};
        textAt = {cx, iy + 2.0f * f};
        break;
      }
      case Bottom: {
        const float ty = Y + (H - 3.5f * f) / 2.0f + f / 2.0f;
        iconAt = {cx, ty + 2.0f * f};
        textAt = {cx, ty};
        break;
      }
      default:
        break;
    }
  }
  // A pushed button's contents sink by one unit right and down.
  const float shift = pushed ? 1.0f : 0.0f;
  // Widget y grows downwards and text y upwards, hence the negated y and the subtracted shift.
  if (icon_ != 0 && iconFont_)
    iconFont_->DrawIcon(icon_, iconAt.x + shift, -iconAt.y - shift,
                        static_cast<float>(iconFontSize * scale));
  widget_draw::Text(textFont_, caption_, textAt.x + shift, -textAt.y - shift,
                    static_cast<float>(textFontSize * scale));
}

void Button::DrawButtonBgColorRect() {
  const Color* fill = &backgroundColor;
  if (pushed) {
    // textColor stays set after the call, and Draw packs it for the fonts, so this must run before
    // Draw to affect the caption.
    textColor = foregroundSelectColor;
    fill = &backgroundSelectColor;
  } else {
    textColor = foregroundColor;
    if (mouseFocus) fill = &backgroundOverColor;
  }
  glColor4f(fill->r / 255.0f, fill->g / 255.0f, fill->b / 255.0f, fill->a / 255.0f);
  GlRender::DrawFilledRectangle(static_cast<float>(position.x), static_cast<float>(-position.y),
                                static_cast<float>(size.x), static_cast<float>(size.y));
}

void Button::releaseOthers(int flag, bool groupOnly) {
  const auto release = [](Button* b) {
    // Cleared before the callback, which therefore sees the button already released.
    b->pushed = false;
    CallCopy(b->changeCallback_, false);
  };
  if (groupOnly) {
    const std::vector<Button*> group = buttonGroup_;  // a callback may change the group
    for (Button* b : group)
      if (b && b != this && (b->flags_ & flag) && b->pushed) release(b);
    return;
  }
  // By index, and only while this button is still among the children: a change callback may
  // add or remove siblings.
  Widget* const p = parent;
  if (!p) return;
  for (size_t i = 0; parent == p && i < p->children.size(); ++i) {
    auto* b = dynamic_cast<Button*>(p->children[i]);
    if (b && b != this && (b->flags_ & flag) && b->pushed) release(b);
  }
}

bool Button::mouseButtonEvent(const glm::ivec2& p, int button, bool down, int modifiers) {
  const EventScope running(eventDepth_);
  Widget::mouseButtonEvent(p, button, down, modifiers);
  if (button != 0) return false;
  const bool was = pushed;
  if (down) {
    if (flags_ & ButtonRadio) releaseOthers(ButtonRadio, !buttonGroup_.empty());
    if (flags_ & ButtonPopup) releaseOthers(ButtonPopup, false);
    // Pressing a radio button that is already pushed leaves it pushed, so no change is reported
    // below.
    pushed = (flags_ & ButtonToggle) ? !pushed : true;
  } else if (was) {
    // A release outside gives no click. A toggle clicks only after the press that turned it on:
    // the press that turns it off leaves was false here.
    if (contains(p)) CallCopy(callback);
    if (flags_ & ButtonNormal) pushed = false;
  }
  // Compared after the click callback, so a normal button reports its click first and then the
  // change to false.
  if (pushed != was) CallCopy(changeCallback_, pushed);
  return false;
}
