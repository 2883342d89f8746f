// The toolkit's panel: a rectangle of the widget tree with an optional image, a background fill,
// a border, a caption and an icon glyph, and the parent of the widgets laid on it.
//
// Threads: Draw runs on the screen's render thread inside a frame; the mouse operations and the
// setters run on the input or caller's thread, serialised with the frames by the screen's UI lock.
#pragma once

#include <string>

#include "gx_export.h"
#include "gx_types.h"
#include "widget.h"

class gxFont;

class GX_API Window : public Widget {
 public:
  Window(Widget* parent, const std::string& caption, int icon);
  ~Window() override;

  void Draw(double scale) override;
  // Takes every left-button press and release that reaches it, whether or not a child did.
  bool mouseButtonEvent(const glm::ivec2& p, int button, bool down, int modifiers) override;
  // Dragging never moves a window.
  bool mouseDragEvent(const glm::ivec2& p, const glm::ivec2& rel, int button,
                      int modifiers) override;
  // Offers the scroll to the children and reports it taken either way.
  virtual bool scrollEvent(const glm::ivec2& p, const glm::ivec2& rel);

  const std::string& caption() const { return caption_; }
  void setCaption(const std::string& caption) { caption_ = caption; }
  const gxFont* textFont() const { return textFont_; }
  void setTextFont(gxFont* font) { textFont_ = font; }
  const gxFont* iconFont() const { return iconFont_; }
  void setIconFont(gxFont* font) { iconFont_ = font; }
  int icon() const { return icon_; }
  // Both switch on the custom style, which a popup needs to draw its border.
  void setBackColor(const Color& color);
  void setBorder(const Color& color);

 protected:
  // Placement that follows another widget; a plain window stays where it is put.
  virtual void refreshRelativePlacement();

  gxFont* textFont_;  // caption font, null: no caption
  gxFont* iconFont_;  // icon font, null: no icon
  std::string caption_;
  int icon_;  // code point of the icon glyph

 public:
  bool customStyle;
  Color backgroundColor;  // no fill while every component is 0
  Color titleColor;       // caption and icon colour; nothing changes it
};
