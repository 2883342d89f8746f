// Toolkit-internal helpers of the widget functions and wrappers: the scroll-bar creator that
// the list view calls but a host does not, and the checked, locked access to a widget that every
// setter uses.
#pragma once

#include <mutex>

#include "gl_render.h"
#include "gx_types.h"
#include "widget.h"

class gxFont;
using gxUi = Widget;

// A vertical scroll bar made and registered as the exported creators do (the font is not used).
gxUi* gxUi_ScrollBarV_Create(gxUi* parent, int w, int h, int x, int y, gxFont* font, int fontSize);

// A colour as the setters store it: each component within 0..255, NaN as 0, so no later
// conversion to bytes meets a value it cannot represent.
float ClampedComponent(float v);
Color ClampedColor(float r, float g, float b, float a);

// The UI lock of the screen whose tree holds widget; nothing for a widget outside any tree.
inline std::unique_lock<std::recursive_mutex> LockScreenOf(Widget* widget) {
  auto* screen = dynamic_cast<GlRender*>(widget->root());
  return screen ? std::unique_lock<std::recursive_mutex>(screen->UiLock())
                : std::unique_lock<std::recursive_mutex>();
}

// Runs apply on ui when it is a widget of kind T, under its screen's UI lock; a null handle or
// one of another kind is left alone.
template <typename T, typename Apply>
void With(gxUi* ui, Apply apply) {
  T* widget = dynamic_cast<T*>(ui);
  if (!widget) return;
  const auto lock = LockScreenOf(widget);
  apply(*widget);
}

// Base position and size := the widget's position and size (the wrappers' constructors).
void RecordBaseBounds(gxUi* ui);
