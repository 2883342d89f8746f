// The toolkit's push button: a caption, an optional icon glyph in one of six arrangements, three
// state images, and press behaviour by flags (normal, radio, toggle, popup) with a click callback
// and a callback on every change of its pushed state made by the mouse.
//
// Threads: Draw runs on the render thread; mouseButtonEvent and the callbacks it calls run on the
// thread that delivers input; setters on the caller's thread. All of them are serialised with
// the frames by the screen's UI lock; nothing here locks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gx_export.h"
#include "gx_types.h"
#include "widget.h"

class gxFont;

class GX_API Button : public Widget {
 public:
  enum Flags : int {
    ButtonNormal = 1,  // released again on the release
    ButtonRadio = 2,   // releases the other radio buttons of its group or among its siblings
    ButtonToggle = 4,  // each press flips it
    ButtonPopup = 8,   // releases the other popup buttons among its siblings
  };
  // Where the icon sits against the caption.
  enum IconPosition : int {
    Left = 0,           // at the left edge, caption centred in the rest
    LeftCentered = 1,   // left of the caption, the pair centred
    RightCentered = 2,  // right of the caption, the pair centred
    Right = 3,          // at the right edge
    Top = 4,            // above the caption
    Bottom = 5,         // below the caption
  };

  Button(Widget* parent, const std::string& caption, gxFont* textFont);
  Button(Widget* parent, const std::string& caption, gxFont* textFont, gxFont* iconFont);
  ~Button() override;

  void Draw(double scale) override;
  // Always false, so the event still reaches earlier overlapping siblings and the window below.
  bool mouseButtonEvent(const glm::ivec2& p, int button, bool down, int modifiers) override;

  // The state image alone.
  void DrawButtonBgImage();
  // Caption and icon alone.
  void DrawButtonTextAndIcon(double scale);
  // Fills the rectangle with the state's background colour and takes its foreground colour as
  // the text colour.
  void DrawButtonBgColorRect();

  const std::string& caption() const { return caption_; }
  void setCaption(const std::string& caption) { caption_ = caption; }
  int icon() const { return icon_; }
  void setIcon(int icon) { icon_ = icon; }
  IconPosition iconPosition() const { return iconPosition_; }
  void setIconPosition(IconPosition position) { iconPosition_ = position; }
  int flags() const { return flags_; }
  void setFlags(int flags) { flags_ = flags; }
  // The pushed state is Widget::pushed; setting it calls no callback.
  void setPushed(bool on) { pushed = on; }
  const gxFont* textFont() const { return textFont_; }
  void setTextFont(gxFont* font) { textFont_ = font; }
  const gxFont* iconFont() const { return iconFont_; }
  void setIconFont(gxFont* font) { iconFont_ = font; }
  // Kept only while the button is enabled.
  void setCallback(const std::function<void()>& callback);
  std::function<void(bool)> changeCallback() const { return changeCallback_; }
  void setChangeCallback(const std::function<void(bool)>& callback) { changeCallback_ = callback; }
  const std::vector<Button*>& buttonGroup() const { return buttonGroup_; }
  void setButtonGroup(const std::vector<Button*>& group) { buttonGroup_ = group; }

  void SetForegroundColor(Color c) { foregroundColor = c; }
  void SetBackgroundColor(Color c) { backgroundColor = c; }
  void SetFrameColor(Color c) { frameColor = c; }
  void SetForegroundSelectColor(Color c) { foregroundSelectColor = c; }
  void SetBackgroundSelectColor(Color c) { backgroundSelectColor = c; }
  void SetFrameSelectColor(Color c) { frameSelectColor = c; }
  void SetForegroundDisableColor(Color c) { foregroundDisableColor = c; }
  void SetBackgroundDisableColor(Color c) { backgroundDisableColor = c; }
  void SetFrameDisableColor(Color c) { frameDisableColor = c; }
  void SetForegroundOverColor(Color c) { foregroundOverColor = c; }
  void SetBackgroundOverColor(Color c) { backgroundOverColor = c; }
  void SetForegroundOldOverColor(Color c) { foregroundOldOverColor = c; }
  void SetBackgroundOldOverColor(Color c) { backgroundOldOverColor = c; }
  // The default colours, given only while the flags are exactly ButtonNormal.
  void SetButtonColor();

  // True while mouseButtonEvent of this button runs (its callbacks included), so whoever
  // replaces buttons knows which ones it must not free yet.
  bool handlingEvent() const { return eventDepth_ > 0; }

 protected:
  std::string caption_;
  int icon_;  // code point; 0: no icon
  IconPosition iconPosition_;
  int flags_;  // Flags bits

 public:
  std::function<void()> callback;  // click callback

 protected:
  std::function<void(bool)> changeCallback_;
  std::vector<Button*> buttonGroup_;  // not owned; empty: the radio buttons among the siblings
  gxFont* textFont_;
  gxFont* iconFont_;

 public:
  Color foregroundColor;
  Color backgroundColor;
  Color frameColor;
  Color foregroundSelectColor;
  Color backgroundSelectColor;
  Color frameSelectColor;
  Color foregroundDisableColor;
  Color backgroundDisableColor;
  Color frameDisableColor;
  Color foregroundOverColor;
  Color backgroundOverColor;
  Color foregroundOldOverColor;
  Color backgroundOldOverColor;

 private:
  // Releases the other pushed buttons among the candidates that carry flag.
  void releaseOthers(int flag, bool groupOnly);

  int eventDepth_;  // nesting of mouseButtonEvent calls now running
};
