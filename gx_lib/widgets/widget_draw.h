// Drawing steps that several widget classes share. Render thread, GL context current.
#pragma once

#include <string>

#include "gx_font.h"
#include "gx_image.h"
#include "gx_types.h"

namespace widget_draw {

// The image over the rectangle of a widget at (x, y) in its parent's frame, y downwards. No
// image draws nothing, and neither does an empty one (a failed load): the image skips itself.
inline void WidgetImage(gxImage* image, int x, int y, int w, int h) {
  if (image) image->DrawImage(x, -y, w, h);
}

// A four-corner outline or fill in a colour on the 0 to 255 scale.
void Quad(unsigned int mode, const Color& color, int x, int y, int w, int h);

// True when any component is not 0.
inline bool Visible(const Color& c) { return c.r != 0 || c.g != 0 || c.b != 0 || c.a != 0; }

// Text in the font's current colour and alignment; no font or no text draws nothing.
inline void Text(gxFont* font, const std::string& text, float x, float y, float size) {
  if (font && !text.empty()) font->DrawString(text, x, y, size);
}

}  // namespace widget_draw
