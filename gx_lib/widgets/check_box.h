// A two-state box with a caption to its right and a callback on every change a click makes.
// The box is drawn from the widget's raw images: element 0 unchecked, element 3 checked.
//
// Threads: Draw on the render thread; mouseButtonEvent and the callback on the input thread;
// setters on the caller's. Serialised with the frames by the screen's UI lock.
#pragma once

#include <functional>
#include <string>

#include "gx_export.h"
#include "gx_font.h"
#include "gx_types.h"
#include "widget.h"

class GX_API CheckBox : public Widget {
 public:
  // The int is not used.
  CheckBox(Widget* parent, const std::string& caption, const std::function<void(bool)>& callback,
           gxFont* font, int);
  ~CheckBox() override;

  void Draw(double scale) override;
  // Takes every left-button press and release that reaches it.
  bool mouseButtonEvent(const glm::ivec2& p, int button, bool down, int modifiers) override;

  const std::string& caption() const { return caption_; }
  void setCaption(const std::string& caption) { caption_ = caption; }
  // The font name only; drawing uses textFont.
  const std::string& font() const { return font_; }
  void setFont(const std::string& font) { font_ = font; }
  Color color() const { return color_; }
  void setColor(const Color& color) { color_ = color; }
  void setFontSize(int size) { fontSize = size; }
  void setFontAlign(FONTAlign x, FONTAlign y);
  const bool& checked() const { return checked_; }
  // Calls no callback.
  void setChecked(const bool& checked) { checked_ = checked; }

  std::function<void(bool)> callback;

 protected:
  std::string caption_;
  std::string font_;
  Color color_;  // caption colour; drawn opaque whatever its alpha

 public:
  bool pressed;  // a left press on the box waits for its release

 protected:
  bool checked_;

 public:
  gxFont* textFont;  // null: only the box is drawn
  int fontSize;      // caption size in pixels, not scaled
};
