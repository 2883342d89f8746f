// Host-side wrappers of the toolkit's widgets, fonts and images. Each names one toolkit object
// through a raw handle and never owns it: the screen's device does, until gxGL_Delete, after
// which a wrapper must not be used. Wrappers are plain values: copies name the same object; an
// empty wrapper (default-made, or filled with null by a creator that made nothing) does nothing
// and its getters give "" or (0, 0).
//
// A constructor that creates a widget also records its position and size as the widget's base
// bounds (read by SOpenGl::UpdateControlBounds); Create records nothing.
//
// Threads: each call runs on the caller's thread through the flat functions, which take the
// screen's UI lock. Fonts and images are made and drawn inside the render thread's hooks.
#pragma once

#include <functional>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "SControl.h"
#include "column.h"
#include "gx_export.h"
#include "gx_ui_api.h"

class SOpenGl;
class Window;
class Button;

class GX_API SFont {
 public:
  SFont() : handle(nullptr) {}
  // A null owner, or one without a screen, leaves the font empty.
  SFont(SOpenGl* owner, FONT_LIST font);
  gxFont* Create(SOpenGl* owner, FONT_LIST font);
  gxFont* Get() const { return handle; }
  // The low byte of each component, packed r, g, b, a from the least significant byte up.
  void SetColor(int r, int g, int b, int a);
  void Draw(std::string text, float x, float y, float size);
  void DrawIcon(int codePoint, float x, float y, float size);

 private:
  gxFont* handle;
};

class GX_API SImage {
 public:
  SImage() : handle(nullptr) {}
  // A null owner, one without a screen, or a file that does not decode leaves it empty.
  SImage(SOpenGl* owner, std::string path);
  gxImage* Load(SOpenGl* owner, std::string path);
  gxImage* Get() const { return handle; }
  void SetOpacity(double percent);
  void Draw(int x, int y, int w, int h);
  void DrawCenter(int x, int y, int w, int h);

 private:
  gxImage* handle;
};

class GX_API SWindow : public SControl {
 public:
  SWindow() {}
  SWindow(gxUi* parent, int w, int h, int x, int y);
  gxUi* Create(gxUi* parent, int w, int h, int x, int y);
  Window* Ptr() const;
  void SetBorder(int r, int g, int b, int a);
  void SetBorder(Color colour);  // each component truncated toward zero first
  void SetBackgroundColor(int r, int g, int b, int a);
  void SetBackgroundColor(Color colour);
  void SetImage(SImage image);
  void SetVisible(bool visible);
  void SetSize(int w, int h);
  void SetPosition(int x, int y);
  void SetTextFont(SFont font);
  void SetIconFont(SFont font);
  void SetTextFontSize(int size);
  void SetIconFontSize(int size);
};

// Popups are not made through the wrappers: Create gives null and the wrapper stays empty.
class GX_API SPopup : public SControl {
 public:
  SPopup() {}
  SPopup(gxUi* parent, int w, int h, int x, int y);
  gxUi* Create(gxUi* parent, int w, int h, int x, int y);
  void SetPosition(SPopupPosition position, int x, int y);
  glm::ivec2 GetPosition() const;
  void SetBorder(int r, int g, int b, int a);
  void SetImage(SImage image);
  void SetVisible(bool visible);
};

class GX_API SButton : public SControl {
 public:
  SButton() {}
  SButton(gxUi* parent, int w, int h, int x, int y, std::string caption, SFont font, int fontSize);
  SButton(gxUi* parent, int w, int h, int x, int y, std::string caption, SFont textFont,
          int textSize, SFont iconFont, int iconSize);
  SButton(gxUi* parent, int w, int h, int x, int y, std::string caption);
  SButton(gxUi* parent, glm::ivec2 size, glm::ivec2 position, std::string caption);
  gxUi* Create(gxUi* parent, int w, int h, int x, int y, std::string caption, SFont font,
               int fontSize);
  gxUi* Create(gxUi* parent, int w, int h, int x, int y, std::string caption, SFont textFont,
               int textSize, SFont iconFont, int iconSize);
  gxUi* Create(gxUi* parent, int w, int h, int x, int y, std::string caption);
  Button* Ptr() const;
  // All three images, only when none of them is empty.
  void SetImage(SImage normal, SImage over, SImage pushed);
  // Stored only while the button is enabled.
  void SetCallBack(const std::function<void()>& callback);
  void SetChangeCallBack(const std::function<void(bool)>& callback);
  void SetCaption(std::string caption);
  std::string GetCaption() const;
  void SetIcon(int codePoint);
  void SetIconPosition(Button::IconPosition position);
  void SetTextFont(SFont font);
  void SetIconFont(SFont font);
  void SetTextFontSize(int size);
  void SetIconFontSize(int size);
  void SetFlags(int flags);
  glm::ivec2 GetPosition() const;
  void SetForegroundColor(Color colour);
  void SetBackgroundColor(Color colour);
  void SetFrameColor(Color colour);
  void SetForegroundSelectColor(Color colour);
  void SetBackgroundSelectColor(Color colour);
  void SetFrameSelectColor(Color colour);
  void SetForegroundDisableColor(Color colour);
  void SetBackgroundDisableColor(Color colour);
  void SetFrameDisableColor(Color colour);
  void SetForegroundOverColor(Color colour);
  void SetBackgroundOverColor(Color colour);
  void SetForegroundOldOverColor(Color colour);
  void SetBackgroundOldOverColor(Color colour);
};

class GX_API SLabel : public SControl {
 public:
  SLabel() {}
  SLabel(gxUi* parent, int w, int h, int x, int y, std::string caption, SFont font, int fontSize);
  SLabel(gxUi* parent, glm::ivec2 size, glm::ivec2 position, std::string caption, SFont font,
         int fontSize);
  gxUi* Create(gxUi* parent, int w, int h, int x, int y, std::string caption, SFont font,
               int fontSize);
  gxUi* Create(gxUi* parent, int w, int h, int x, int y, std::string caption, gxFont* font,
               int fontSize);
  void SetCaption(std::string caption);
  std::string GetCaption() const;
  // The label's horizontal alignment; the font's alignment (shared by all its users) x | y.
  void SetFontAlign(AlignX x, AlignY y);
  void SetFontColor(int r, int g, int b, int a);
  void SetFontColor(Color colour);  // each component truncated toward zero first
  void SetImage(SImage image);
};

class GX_API STextBox : public SControl {
 public:
  STextBox() {}
  STextBox(gxUi* parent, int w, int h, int x, int y, std::string text, SFont font, int fontSize);
  gxUi* Create(gxUi* parent, int w, int h, int x, int y, std::string text, SFont font,
               int fontSize);
  void SetImage(SImage image);
};

class GX_API SCheckBox : public SControl {
 public:
  SCheckBox() {}
  SCheckBox(gxUi* parent, int w, int h, int x, int y, std::string caption, SFont font,
            int fontSize);
  gxUi* Create(gxUi* parent, int w, int h, int x, int y, std::string caption, SFont font,
               int fontSize);
  void SetFontColor(int r, int g, int b, int a);
  void SetCaption(std::string caption);
};

class GX_API SComboBox : public SControl {
 public:
  SComboBox() {}
  SComboBox(gxUi* parent, int w, int h, int x, int y, const std::vector<std::string>& items,
            SFont font, int fontSize);
  gxUi* Create(gxUi* parent, int w, int h, int x, int y, const std::vector<std::string>& items,
               SFont font, int fontSize);
  // The three images when none is empty; then, in every case, the box's images go to its items.
  void SetImage(SImage normal, SImage over, SImage pushed);
};

// The font of the slider and scroll-bar creators is not used.
class GX_API SSlider : public SControl {
 public:
  SSlider() {}
  SSlider(gxUi* parent, int w, int h, int x, int y, SFont font, int fontSize);
  gxUi* Create(gxUi* parent, int w, int h, int x, int y, SFont font, int fontSize);
  void SetImage(SImage background, SImage fill, SImage knob);
  void SetValue(float value);
  void SetRange(float min, float max);
  void SetCallBack(const std::function<void(float)>& callback);
  void SetCallBackRelease(const std::function<void(float)>& callback);
};

class GX_API SSliderV : public SControl {
 public:
  SSliderV() {}
  SSliderV(gxUi* parent, int w, int h, int x, int y, SFont font, int fontSize);
  gxUi* Create(gxUi* parent, int w, int h, int x, int y, SFont font, int fontSize);
  void SetImage(SImage background, SImage fill, SImage knob);  // kept, not drawn
  void SetValue(float value);
  void SetRange(float min, float max);
  void SetCallBack(const std::function<void(float)>& callback);
  void SetCallBackRelease(const std::function<void(float)>& callback);
};

class GX_API SScrollBarV : public SControl {
 public:
  SScrollBarV() {}
  SScrollBarV(gxUi* parent, int w, int h, int x, int y, SFont font, int fontSize);
  gxUi* Create(gxUi* parent, int w, int h, int x, int y, SFont font, int fontSize);
  gxUi* Create(gxUi* parent, int w, int h, int x, int y, gxFont* font, int fontSize);
  void SetImage(SImage background, SImage fill, SImage knob);  // kept, not drawn
  void SetValue(float value);
  void SetRange(float min, float max);
  void SetCallBack(const std::function<void(float)>& callback);
  void SetCallBackRelease(const std::function<void(float)>& callback);
};

class GX_API SListView : public SControl {
 public:
  SListView() {}
  SListView(gxUi* parent, int w, int h, int x, int y, SFont font, int fontSize);
  gxUi* Create(gxUi* parent, int w, int h, int x, int y, SFont font, int fontSize);
  void AddColumn(const Column& column);
  // The height is not used: adds a scroll bar at the list's right edge in its parent.
  void SetItemHeight(float height);
  void SetVisible(bool visible);
  void SetImage(SImage, SImage, SImage) {}  // lists show no images
};
