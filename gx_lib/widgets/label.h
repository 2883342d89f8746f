// A caption with a horizontal alignment and an optional image behind it.
//
// Threads: Draw on the render thread; setters on the caller's, serialised with the frames by the
// screen's UI lock.
#pragma once

#include <string>

#include "gx_export.h"
#include "gx_font.h"
#include "gx_types.h"
#include "widget.h"

class GX_API Label : public Widget {
 public:
  // The int is not used.
  Label(Widget* parent, const std::string& caption, gxFont* font, const std::string& fontName, int);
  ~Label() override;

  void Draw(double scale) override;

  const std::string& caption() const { return caption_; }
  void setCaption(const std::string& caption) { caption_ = caption; }
  std::string getCaption() const { return caption_; }
  // The font name only; drawing uses textFont.
  const std::string& font() const { return font_; }
  void setFont(const std::string& font) { font_ = font; }
  Color color() const { return color_; }
  void setColor(const Color& color) { color_ = color; }
  void setFontAlign(FONTAlign x, FONTAlign y);

 protected:
  std::string caption_;
  std::string font_;
  Color color_;  // alpha included: a new label shows no text until it is set

 public:
  gxFont* textFont;  // null: only the image is drawn
  int alignX;        // AlignX bit: 1 left, 2 centre, 4 right
};
