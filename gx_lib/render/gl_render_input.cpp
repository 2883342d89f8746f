// Input routing: scaling of window points into design units, pointer events with drag capture,
// and keys along the focus path. Runs on the thread that delivers the event, under the UI lock.
#include <algorithm>
#include <cmath>
#include <exception>

#include "design_units.h"
#include "gl_render.h"
#include "gx_log.h"
#include "key_translation.h"

namespace {

bool IsPointerEvent(KeyEvent event) {
  switch (event) {
    case KeyEvent_LButtonDown:
    case KeyEvent_LButtonUp:
    case KeyEvent_RButtonDown:
    case KeyEvent_RButtonUp:
    case KeyEvent_MouseMove:
    case KeyEvent_MouseWheel:
    case KeyEvent_WheelBack:
    case KeyEvent_WheelForward:
    case KeyEvent_LButtonDblClk:
      return true;
    default:
      return false;
  }
}

glm::ivec2 ParentScreenPosition(const Widget* w) {
  return w->parent ? w->parent->screenPosition() : glm::ivec2(0, 0);
}

// Design-unit coordinates far outside any window still convert to int without overflow.
int ToPixel(double v, int offset) { return ToWholeUnits(v) + offset; }

// A byte of a multi-byte character, widened as a signed char as the text widgets expect.
unsigned WidenByte(char b) {
  return static_cast<unsigned>(static_cast<int>(static_cast<signed char>(b)));
}

// Offers a key to the focused widgets of a focus path, deepest first, skipping the screen at its
// end; true once one takes it. The path is a copy: a handler may move the focus meanwhile.
template <typename Offer>
bool OfferAlongFocusPath(const std::vector<Widget*>& focusPath, const Offer& offer) {
  if (focusPath.size() < 2) return false;
  const std::vector<Widget*> path = focusPath;
  for (size_t i = path.size() - 1; i-- > 0;)
    if (path[i]->focused && offer(path[i])) return true;
  return false;
}

}  // namespace

void GlRender::KeyEventFuncs(KeyEvent event, DPoint point, short value) {
  if (!ready_.load()) return;
  std::lock_guard<std::recursive_mutex> lock(ui_mutex_);
  const glm::dvec2 f = ScaleFactors();
  DPoint p = point;
  if (AutoScale::Usable(f)) {
    p.x = point.x / f.x;
    p.y = point.y / f.y;
  } else if (IsPointerEvent(event)) {
    return;  // a minimised window or a zero design size has no design point to offer
  }
  if (event == KeyEvent_LButtonDblClk) event = KeyEvent_LButtonDown;
  mouse_.KeyEventFuncs(event, p, value);
  switch (event) {
    case KeyEvent_LButtonDown:
      CheckObject();
      mouseButtonCallbackEvent(0, 1, 0);
      break;
    case KeyEvent_LButtonUp:
      mouseButtonCallbackEvent(0, 0, 0);
      break;
    case KeyEvent_MouseMove:
      CheckMoveObject();
      cursorPosCallbackEvent(p.x, p.y);
      break;
    case KeyEvent_KeyDown:
      if (value == 8 || value == 46)
        keyboardEvent(value, 1, 1, 0);
      else
        keyboardCharacterEvent(static_cast<unsigned short>(value));
      break;
    case KeyEvent_SpecialKey:
      keyboardEvent(value, 1, 1, 0);
      break;
    case KeyEvent_CharInput: {
      // The character travels as a signed 16-bit value: Hangul syllables arrive negative.
      const unsigned ch = static_cast<unsigned short>(value);
      if (log_show_.load())
        LogConsole(StringFormat("GlRender::KeyEvent_CharInput : %d", static_cast<int>(ch)).c_str(),
                   FOREGROUND_RED);
      if (gx_keys::IsHangulSyllable(ch)) keyboardCharacterEvent(ch);
      break;
    }
    default:
      break;
  }
}

bool GlRender::cursorPosCallbackEvent(double x, double y) {
  std::lock_guard<std::recursive_mutex> lock(ui_mutex_);
  try {
    const glm::ivec2 p(ToPixel(x, 1), ToPixel(y, 2));
    bool handled = false;
    if (!drag_active_) {
      Widget* w = widgetAt(p);
      if (w && w->cursor != cursor) cursor = w->cursor;
    } else if (drag_widget_) {
      handled = drag_widget_->mouseDragEvent(p - ParentScreenPosition(drag_widget_), p - mouse_pos_,
                                             mouse_state_, modifiers_);
    }
    if (!handled) handled = mouseMotionEvent(p, p - mouse_pos_, mouse_state_, modifiers_);
    mouse_pos_ = p;
    return handled;
  } catch (const std::exception&) {
    return false;
  }
}

bool GlRender::mouseButtonCallbackEvent(int button, int action, int modifiers) {
  std::lock_guard<std::recursive_mutex> lock(ui_mutex_);
  try {
    modifiers_ = modifiers;
    if (action == 1)
      mouse_state_ |= 1 << button;
    else
      mouse_state_ &= ~(1 << button);
    Widget* w = widgetAt(mouse_pos_);
    if (action == 0 && drag_active_ && drag_widget_ && w != drag_widget_)
      drag_widget_->mouseButtonEvent(mouse_pos_ - ParentScreenPosition(drag_widget_), button, false,
                                     modifiers_);
    if (action == 1) {
      drag_widget_ = (w == this) ? nullptr : w;
      drag_active_ = drag_widget_ != nullptr;
      if (!drag_widget_) updateFocus(nullptr);
    } else {
      drag_active_ = false;
      drag_widget_ = nullptr;
    }
    return mouseButtonEvent(mouse_pos_, button, action == 1, modifiers_);
  } catch (const std::exception&) {
    return false;
  }
}

bool GlRender::keyboardEvent(int key, int scancode, int action, int modifiers) {
  std::lock_guard<std::recursive_mutex> lock(ui_mutex_);
  if (key == 36)
    key = 268;  // Home
  else if (key == 35)
    key = 269;  // End
  return OfferAlongFocusPath(
      focus_path_, [&](Widget* w) { return w->keyboardEvent(key, scancode, action, modifiers); });
}

bool GlRender::keyboardCharacterEvent(unsigned int code) {
  std::lock_guard<std::recursive_mutex> lock(ui_mutex_);
  if (gx_keys::IsHangulSyllable(code)) {
    const WCHAR wide = static_cast<WCHAR>(code);
    char bytes[3] = {0, 0, 0};
    WideCharToMultiByte(949, 0, &wide, 1, bytes, 3, "?", nullptr);
    // The second byte only to a widget that took the first.
    return OfferAlongFocusPath(focus_path_, [&](Widget* w) {
      return w->keyboardCharacterEvent(WidenByte(bytes[0])) &&
             w->keyboardCharacterEvent(WidenByte(bytes[1]));
    });
  }
  // Case from the keyboard as it is now: Caps Lock's toggle bit and whether Shift is held.
  const bool caps = (GetKeyState(VK_CAPITAL) & 0x0001) != 0;
  const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  const int offered = gx_keys::TranslateKeyCode(code, caps, shift);
  if (offered < 0) return false;
  return OfferAlongFocusPath(focus_path_, [&](Widget* w) {
    return w->keyboardCharacterEvent(static_cast<unsigned>(offered));
  });
}

bool GlRender::CheckSysEvent(short code) { return code == 8 || code == 46; }
