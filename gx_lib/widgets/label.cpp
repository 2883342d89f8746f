/*
 * Draws a caption over an optional image. Draw turns the widget's rectangle into one anchor point
 * for the text, at the left edge, the middle or the right edge. Alignment and colour live in the
 * font object, so Draw writes both before its text call.
 */
#include "label.h"

#include "design_units.h"
#include "font_internal.h"
#include "widget_draw.h"

Label::Label(Widget* parent, const std::string& caption, gxFont* font, const std::string& fontName,
             int)
    : Widget(parent),
      caption_(caption),
      font_(fontName),
      color_(0.0f, 0.0f, 0.0f, 0.0f),
      textFont(font),
      alignX(ALIGN_CENTER) {
  image = nullptr;
}

Label::~Label() {}

void Label::setFontAlign(FONTAlign x, FONTAlign y) {
  alignX = x;
  if (textFont) textFont->align = x | y;
}

void Label::Draw(double scale) {
  const float x = static_cast<float>(position.x);
  const float y = static_cast<float>(position.y);
  const float w = static_cast<float>(size.x);
  const float h = static_cast<float>(size.y);
  widget_draw::WidgetImage(image, position.x, position.y, size.x, size.y);
  if (!textFont) return;
  float textX = x;
  if (alignX == ALIGN_CENTER)
    textX = x + w / 2.0f;
  else if (alignX == ALIGN_RIGHT)
    textX = x + w;
  // Replaces the vertical part given to setFontAlign, because textY is the middle of the label.
  textFont->align = alignX | ALIGN_MIDDLE;
  textFont->color = PackTextColor(color_);
  // Drawing y is the widget's y negated: y 10 and height 20 give -20, or -21 (one unit lower)
  // while pushed.
  const float textY = -(y + h / 2.0f) - (pushed ? 1.0f : 0.0f);
  widget_draw::Text(textFont, caption_, textX, textY,
                    static_cast<float>(ToWholeUnits(textFontSize * scale)));
}
