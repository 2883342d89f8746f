/*
 * Paints a panel and settles which input stops at it. Draw layers image, fill, border, caption and
 * icon in that order and leaves the base class's drawing for last, so later layers cover earlier
 * ones. Mouse buttons and scrolls go through the base class first, and the window then decides
 * what to report.
 */
#include "window.h"

#include <GL/glew.h>

#include "font_internal.h"
#include "gx_font.h"
#include "widget_draw.h"

Window::Window(Widget* parent, const std::string& caption, int icon)
    : Widget(parent),
      textFont_(nullptr),
      iconFont_(nullptr),
      caption_(caption),
      icon_(icon),
      customStyle(false),
      backgroundColor(0.0f, 0.0f, 0.0f, 0.0f),
      titleColor(0.0f, 0.0f, 0.0f, 0.0f) {}

Window::~Window() {}

void Window::setBackColor(const Color& color) {
  customStyle = true;
  backgroundColor = color;
}

void Window::setBorder(const Color& color) {
  customStyle = true;
  borderColor = color;
}

void Window::Draw(double scale) {
  const int x = position.x;
  const int y = position.y;
  widget_draw::WidgetImage(image, x, y, size.x, size.y);
  // All four components must be 0 to skip the fill: opaque black (0, 0, 0, 255) is still painted.
  if (widget_draw::Visible(backgroundColor))
    widget_draw::Quad(GL_POLYGON, backgroundColor, x, y, size.x, size.y);
  if (widget_draw::Visible(borderColor))
    widget_draw::Quad(GL_LINE_LOOP, borderColor, x, y, size.x, size.y);
  // Caption and icon sit at the parent's corner, not on the window, in the title colour.
  if (textFont_) {
    // Alignment and colour are state of the font object, which other widgets may share, so both
    // are set before drawing.
    textFont_->align = ALIGN_CENTER | ALIGN_MIDDLE;
    textFont_->color = PackTextColor(titleColor);
    widget_draw::Text(textFont_, caption_, 10.0f, -10.0f, static_cast<float>(textFontSize * scale));
  }
  if (iconFont_ && icon_ != 0) {
    iconFont_->align = ALIGN_CENTER | ALIGN_MIDDLE;
    iconFont_->color = PackTextColor(titleColor);
    iconFont_->DrawIcon(icon_, 10.0f, 10.0f, static_cast<float>(iconFontSize * scale));
  }
  Widget::Draw(scale);
}

bool Window::mouseButtonEvent(const glm::ivec2& p, int button, bool down, int modifiers) {
  // The base class goes first; a button 1 press it leaves untaken returns false here, while button
  // 0 returns true.
  if (Widget::mouseButtonEvent(p, button, down, modifiers)) return true;
  return button == 0;
}

bool Window::mouseDragEvent(const glm::ivec2&, const glm::ivec2&, int, int) { return false; }

bool Window::scrollEvent(const glm::ivec2& p, const glm::ivec2& rel) {
  Widget::dispatchScroll(p, glm::vec2(rel));
  return true;
}

void Window::refreshRelativePlacement() {}
