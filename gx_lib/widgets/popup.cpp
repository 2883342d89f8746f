/*
 * Draws a panel whose position is worked out anew at each draw, before its image, border and
 * children use it. In the relative placement it also hides itself along with the widget it
 * follows. Layout has a shortcut for a lone child, which gets the whole panel.
 */
#include "popup.h"

#include <GL/glew.h>

#include "widget_draw.h"

Popup::Popup(Widget* parent, Widget* parentWindowWidget)
    : Window(parent, "", 0),
      placement(SPopupPosition_Absolute),
      absolutePosition(0, 0),
      parentWindow(parentWindowWidget),
      anchorPosition(0, 0),
      anchorHeight(30) {}

Popup::~Popup() {}

void Popup::Draw(double scale) {
  if (placement == SPopupPosition_Relative)
    refreshRelativePlacement();
  else if (placement == SPopupPosition_Absolute)
    position = absolutePosition;
  widget_draw::WidgetImage(image, position.x, position.y, size.x, size.y);
  // The custom style decides, not the colour: a transparent border is still drawn.
  if (customStyle)
    widget_draw::Quad(GL_LINE_LOOP, borderColor, position.x, position.y, size.x, size.y);
  Widget::Draw(scale);
}

void Popup::performLayout() {
  if (!layout && children.size() == 1) {
    Widget* child = children.front();
    child->position = glm::ivec2(0, 0);
    child->size = size;
    // The child lays out its own children from its size, so the size is set first.
    child->performLayout();
    return;
  }
  Widget::performLayout();
}

void Popup::refreshRelativePlacement() {
  if (!parentWindow) return;
  // This only hides; showing the popup again is left to its user, as PopupButton::Draw does from
  // its pushed state.
  for (const Widget* w = parentWindow; w; w = w->parent)
    if (!w->visible) visible = false;
  // A parent window at (100, 50) with a zero anchor and height 30 puts the popup at (100, 20).
  position = parentWindow->position + anchorPosition - glm::ivec2(0, anchorHeight);
}
