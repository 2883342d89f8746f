// The wrappers forward to the flat functions; the few operations without one act on the widget
// the same way, through the same checked, locked access.
#include "SWrappers.h"

#include "SOpenGl.h"
#include "button.h"
#include "check_box.h"
#include "gx_image_api.h"
#include "gx_ui_internal.h"
#include "list_view.h"
#include "window.h"

namespace {

// A constructor's creation: the handle, and base bounds when a widget was made.
gxUi* Recorded(gxUi* made) {
  // A failed creation passes through as null, so the wrapper ends up empty instead of the bounds
  // step touching a null widget. Only the constructors come through here; the Create methods below
  // store the flat function's result directly, without this step.
  if (made) RecordBaseBounds(made);
  return made;
}

// A Color component as the int overloads take it: truncated toward zero, within 0..255 first so
// the conversion is always defined.
int Whole(float v) { return static_cast<int>(ClampedComponent(v)); }

// An absent owner and an owner that holds no screen both give null, so callers have one case to
// handle. The result is a plain copy of the owner's pointer at this moment and does not follow a
// later Delete_GL or Create.
gxGL* ScreenOf(SOpenGl* owner) { return owner ? owner->Get() : nullptr; }

}  // namespace

// SFont and SImage.

SFont::SFont(SOpenGl* owner, FONT_LIST font) : handle(nullptr) { Create(owner, font); }

// The font belongs to the owner's screen, looked up at this call. A null screen is handed on to
// gxFont_Create, whereas SImage::Load tests for it first. The new result replaces the old handle
// even when it is null, and the earlier font is not released here.
gxFont* SFont::Create(SOpenGl* owner, FONT_LIST font) {
  handle = gxFont_Create(ScreenOf(owner), font);
  return handle;
}

// The colour is set on the font behind the handle, not in the wrapper, so whoever else draws with
// the same gxFont gets it too.
void SFont::SetColor(int r, int g, int b, int a) { gxFont_SetColor(handle, r, g, b, a); }

// The text comes by value and is moved on, so a caller's own string stays intact and a temporary
// is not copied again.
void SFont::Draw(std::string text, float x, float y, float size) {
  gxFont_Draw(handle, std::move(text), x, y, size);
}

void SFont::DrawIcon(int codePoint, float x, float y, float size) {
  gxFont_DrawIcon(handle, codePoint, x, y, size);
}

SImage::SImage(SOpenGl* owner, std::string path) : handle(nullptr) { Load(owner, std::move(path)); }

gxImage* SImage::Load(SOpenGl* owner, std::string path) {
  // The screen is read once into a local, so the test and the load below use the same pointer even
  // if the owner's screen changes in between.
  gxGL* screen = ScreenOf(owner);
  // Without a screen the loader is not called and the handle becomes null, which also drops an
  // image this wrapper held before. The returned pointer therefore tells the caller whether an
  // image is there.
  handle = screen ? gxImage_Load_Image(screen, std::move(path)) : nullptr;
  return handle;
}

void SImage::SetOpacity(double percent) { gxImage_SetOpacity(handle, percent); }
void SImage::Draw(int x, int y, int w, int h) { gxImage_DrawImage(handle, x, y, w, h); }
void SImage::DrawCenter(int x, int y, int w, int h) { gxImage_DrawImageCenter(handle, x, y, w, h); }

// SWindow.

SWindow::SWindow(gxUi* parent, int w, int h, int x, int y)
    : SControl(Recorded(gxUi_Window_Create(parent, w, h, x, y))) {}

// Points the wrapper at a new widget. The handle is non-owning, so overwriting it destroys
// nothing: an earlier window stays with its parent and merely loses this wrapper. A failed
// creation leaves the wrapper empty and returns null.
gxUi* SWindow::Create(gxUi* parent, int w, int h, int x, int y) {
  handle = gxUi_Window_Create(parent, w, h, x, y);
  return handle;
}

// Gives null for an empty wrapper and also when the widget behind the handle is not a Window, so
// test the result before use. The cast needs the complete class, hence the include of window.h.
Window* SWindow::Ptr() const { return dynamic_cast<Window*>(handle); }
void SWindow::SetBorder(int r, int g, int b, int a) { gxUi_Window_SetBorder(handle, r, g, b, a); }
// Goes through the int overload so both forms end in one flat function. Each component is clamped
// and then truncated by Whole: 254.9 becomes 254, 300 becomes 255 and -3 becomes 0.
void SWindow::SetBorder(Color c) { SetBorder(Whole(c.r), Whole(c.g), Whole(c.b), Whole(c.a)); }
void SWindow::SetBackgroundColor(int r, int g, int b, int a) {
  gxUi_Window_SetBackgroundColor(handle, r, g, b, a);
}
void SWindow::SetBackgroundColor(Color c) {
  SetBackgroundColor(Whole(c.r), Whole(c.g), Whole(c.b), Whole(c.a));
}
// Only the raw image pointer travels on, not the wrapper, so an SImage whose load failed arrives
// as null.
void SWindow::SetImage(SImage image) { gxUi_Window_SetImage(handle, image.Get()); }
void SWindow::SetVisible(bool visible) { gxUi_Window_SetVisible(handle, visible); }
void SWindow::SetSize(int w, int h) { gxUi_Window_SetSize(handle, w, h); }
void SWindow::SetPosition(int x, int y) { gxUi_Window_SetPosition(handle, x, y); }
// Text and icons have separate fonts and separate sizes, each with its own flat function; changing
// one pair sends nothing to the other.
void SWindow::SetTextFont(SFont font) { gxUi_Window_SetTextFont(handle, font.Get()); }
void SWindow::SetIconFont(SFont font) { gxUi_Window_SetIconFont(handle, font.Get()); }
void SWindow::SetTextFontSize(int size) { gxUi_Window_SetTextFontSize(handle, size); }
void SWindow::SetIconFontSize(int size) { gxUi_Window_SetIconFontSize(handle, size); }

// SPopup.

SPopup::SPopup(gxUi* parent, int w, int h, int x, int y)
    : SControl(Recorded(gxUi_Popup_Create(parent, w, h, x, y))) {}

gxUi* SPopup::Create(gxUi* parent, int w, int h, int x, int y) {
  handle = gxUi_Popup_Create(parent, w, h, x, y);
  return handle;
}

void SPopup::SetPosition(SPopupPosition position, int x, int y) {
  gxUi_Popup_SetPosition(handle, position, x, y);
}
// Uses the general widget function, as SButton::GetPosition does; there is no popup-specific
// getter behind it, although the setter above is popup-specific.
glm::ivec2 SPopup::GetPosition() const { return gxUi_GetPosition(handle); }
void SPopup::SetBorder(int r, int g, int b, int a) { gxUi_Popup_SetBorder(handle, r, g, b, a); }
void SPopup::SetImage(SImage image) { gxUi_Popup_SetImage(handle, image.Get()); }
void SPopup::SetVisible(bool visible) { gxUi_Popup_SetVisible(handle, visible); }

// SButton.

SButton::SButton(gxUi* parent, int w, int h, int x, int y, std::string caption, SFont font,
                 int fontSize)
    : SControl(Recorded(
          gxUi_Button_Create(parent, w, h, x, y, std::move(caption), font.Get(), fontSize))) {}

// Overload for a button with an icon: the second font and size select it. The icon itself is not
// given here; SetIcon supplies its code point separately.
SButton::SButton(gxUi* parent, int w, int h, int x, int y, std::string caption, SFont textFont,
                 int textSize, SFont iconFont, int iconSize)
    : SControl(Recorded(gxUi_Button_Create_Text_Icon(parent, w, h, x, y, std::move(caption),
                                                     textFont.Get(), textSize, iconFont.Get(),
                                                     iconSize))) {}

// No font or size is passed on this path, so whatever gxUi_Button_Create_Basic chooses applies
// until the font setters are called.
SButton::SButton(gxUi* parent, int w, int h, int x, int y, std::string caption)
    : SControl(Recorded(gxUi_Button_Create_Basic(parent, w, h, x, y, std::move(caption)))) {}

// Size comes before position and both are the same type, so swapped arguments still compile. A
// size of (120, 30) with position (10, 20) becomes w=120, h=30, x=10, y=20. Delegating to the
// constructor above means the base bounds are recorded exactly once.
SButton::SButton(gxUi* parent, glm::ivec2 size, glm::ivec2 position, std::string caption)
    : SButton(parent, size.x, size.y, position.x, position.y, std::move(caption)) {}

// The three Create overloads mirror the constructors and call the same flat functions; they differ
// in skipping Recorded.
gxUi* SButton::Create(gxUi* parent, int w, int h, int x, int y, std::string caption, SFont font,
                      int fontSize) {
  handle = gxUi_Button_Create(parent, w, h, x, y, std::move(caption), font.Get(), fontSize);
  return handle;
}

gxUi* SButton::Create(gxUi* parent, int w, int h, int x, int y, std::string caption, SFont textFont,
                      int textSize, SFont iconFont, int iconSize) {
  handle = gxUi_Button_Create_Text_Icon(parent, w, h, x, y, std::move(caption), textFont.Get(),
                                        textSize, iconFont.Get(), iconSize);
  return handle;
}

gxUi* SButton::Create(gxUi* parent, int w, int h, int x, int y, std::string caption) {
  handle = gxUi_Button_Create_Basic(parent, w, h, x, y, std::move(caption));
  return handle;
}

// Null for an empty wrapper or a widget that is no Button, like SWindow::Ptr.
Button* SButton::Ptr() const { return dynamic_cast<Button*>(handle); }
void SButton::SetImage(SImage normal, SImage over, SImage pushed) {
  // The order normal, over, pushed must be kept: all three are the same pointer type, so the
  // compiler would not notice a swap.
  gxUi_Button_SetImage(handle, normal.Get(), over.Get(), pushed.Get());
}
// The flat interface takes callbacks by address. That address is the caller's argument, often a
// temporary made from a lambda that ends with the calling statement, so it is good only during
// this call. An empty std::function still arrives as a non-null pointer.
void SButton::SetCallBack(const std::function<void()>& callback) {
  gxUi_Button_SetCallBack(handle, &callback);
}
// A separate callback taking a bool, set through its own flat function; it does not go through
// SetCallBack.
void SButton::SetChangeCallBack(const std::function<void(bool)>& callback) {
  gxUi_Button_SetChangeCallBack(handle, &callback);
}
void SButton::SetCaption(std::string caption) {
  gxUi_Button_SetCaption(handle, std::move(caption));
}
std::string SButton::GetCaption() const { return gxUi_Button_GetCaption(handle); }
void SButton::SetIcon(int codePoint) { gxUi_Button_SetIcon(handle, codePoint); }
void SButton::SetIconPosition(Button::IconPosition position) {
  gxUi_Button_SetIconPosition(handle, position);
}
void SButton::SetTextFont(SFont font) { gxUi_Button_SetTextFont(handle, font.Get()); }
void SButton::SetIconFont(SFont font) { gxUi_Button_SetIconFont(handle, font.Get()); }
void SButton::SetTextFontSize(int size) { gxUi_Button_SetTextFontSize(handle, size); }
void SButton::SetIconFontSize(int size) { gxUi_Button_SetIconFontSize(handle, size); }
void SButton::SetFlags(int flags) { gxUi_Button_SetFlags(handle, flags); }
glm::ivec2 SButton::GetPosition() const { return gxUi_GetPosition(handle); }

// Writes one forwarding member per colour by pasting the name into the flat function's name:
// SetFrameColor becomes a call of gxUi_Button_SetFrameColor. The address passed is that of the
// by-value parameter, which is gone when the member returns.
#define GX_SBUTTON_COLOUR(Name) \
  void SButton::Name(Color colour) { gxUi_Button_##Name(handle, &colour); }
// Each name here needs a member declared in SButton and a flat function with the same ending, or
// the expansion does not compile. The over and old-over states have foreground and background
// entries but no frame entry.
GX_SBUTTON_COLOUR(SetForegroundColor)
GX_SBUTTON_COLOUR(SetBackgroundColor)
GX_SBUTTON_COLOUR(SetFrameColor)
GX_SBUTTON_COLOUR(SetForegroundSelectColor)
GX_SBUTTON_COLOUR(SetBackgroundSelectColor)
GX_SBUTTON_COLOUR(SetFrameSelectColor)
GX_SBUTTON_COLOUR(SetForegroundDisableColor)
GX_SBUTTON_COLOUR(SetBackgroundDisableColor)
GX_SBUTTON_COLOUR(SetFrameDisableColor)
GX_SBUTTON_COLOUR(SetForegroundOverColor)
GX_SBUTTON_COLOUR(SetBackgroundOverColor)
GX_SBUTTON_COLOUR(SetForegroundOldOverColor)
GX_SBUTTON_COLOUR(SetBackgroundOldOverColor)
#undef GX_SBUTTON_COLOUR

// SLabel.

SLabel::SLabel(gxUi* parent, int w, int h, int x, int y, std::string caption, SFont font,
               int fontSize)
    : SControl(Recorded(
          gxUi_Label_Create(parent, w, h, x, y, std::move(caption), font.Get(), fontSize))) {}

// Size before position, as in the SButton overload, and again delegated so the bounds are recorded
// once.
SLabel::SLabel(gxUi* parent, glm::ivec2 size, glm::ivec2 position, std::string caption, SFont font,
               int fontSize)
    : SLabel(parent, size.x, size.y, position.x, position.y, std::move(caption), font, fontSize) {}

gxUi* SLabel::Create(gxUi* parent, int w, int h, int x, int y, std::string caption, SFont font,
                     int fontSize) {
  // Passing font.Get() selects the overload below that takes a gxFont pointer. Passing font itself
  // would pick this same function again and recurse without end.
  return Create(parent, w, h, x, y, std::move(caption), font.Get(), fontSize);
}

// Serves callers that hold a raw font pointer and no SFont; the wrapper overload ends here too, so
// the handle is set in one place.
gxUi* SLabel::Create(gxUi* parent, int w, int h, int x, int y, std::string caption, gxFont* font,
                     int fontSize) {
  handle = gxUi_Label_Create(parent, w, h, x, y, std::move(caption), font, fontSize);
  return handle;
}

void SLabel::SetCaption(std::string caption) { gxUi_Label_SetCaption(handle, std::move(caption)); }
std::string SLabel::GetCaption() const { return gxUi_Label_GetCaption(handle); }
void SLabel::SetFontAlign(AlignX x, AlignY y) { gxUi_Label_SetFontAlign(handle, x, y); }
void SLabel::SetFontColor(int r, int g, int b, int a) {
  gxUi_Label_SetFontColor(handle, r, g, b, a);
}
// Same conversion as the window's Color overloads, through Whole and the int form.
void SLabel::SetFontColor(Color c) { SetFontColor(Whole(c.r), Whole(c.g), Whole(c.b), Whole(c.a)); }
void SLabel::SetImage(SImage image) { gxUi_Label_SetImage(handle, image.Get()); }

// STextBox.

STextBox::STextBox(gxUi* parent, int w, int h, int x, int y, std::string text, SFont font,
                   int fontSize)
    : SControl(Recorded(
          gxUi_Textbox_Create(parent, w, h, x, y, std::move(text), font.Get(), fontSize))) {}

gxUi* STextBox::Create(gxUi* parent, int w, int h, int x, int y, std::string text, SFont font,
                       int fontSize) {
  handle = gxUi_Textbox_Create(parent, w, h, x, y, std::move(text), font.Get(), fontSize);
  return handle;
}

void STextBox::SetImage(SImage image) { gxUi_Textbox_SetImage(handle, image.Get()); }

// SCheckBox.

SCheckBox::SCheckBox(gxUi* parent, int w, int h, int x, int y, std::string caption, SFont font,
                     int fontSize)
    : SControl(Recorded(
          gxUi_CheckBox_Create(parent, w, h, x, y, std::move(caption), font.Get(), fontSize))) {}

gxUi* SCheckBox::Create(gxUi* parent, int w, int h, int x, int y, std::string caption, SFont font,
                        int fontSize) {
  handle = gxUi_CheckBox_Create(parent, w, h, x, y, std::move(caption), font.Get(), fontSize);
  return handle;
}

void SCheckBox::SetFontColor(int r, int g, int b, int a) {
  // The colour is built before With is entered, so only the assignment itself runs inside the
  // locked access.
  const Color c = ClampedColor(r, g, b, a);
  // With supplies the type check and the lock, so the CheckBox reference should be used only
  // inside the lambda and not kept.
  With<CheckBox>(handle, [&](CheckBox& box) { box.setColor(c); });
}

void SCheckBox::SetCaption(std::string caption) {
  // The lambda captures by reference, so the caption is not copied just to get it into the locked
  // section.
  With<CheckBox>(handle, [&](CheckBox& box) { box.setCaption(caption); });
}

// SComboBox.

SComboBox::SComboBox(gxUi* parent, int w, int h, int x, int y,
                     const std::vector<std::string>& items, SFont font, int fontSize)
    : SControl(Recorded(gxUi_ComboBox_Create(parent, w, h, x, y, &items, font.Get(), fontSize))) {}

gxUi* SComboBox::Create(gxUi* parent, int w, int h, int x, int y,
                        const std::vector<std::string>& items, SFont font, int fontSize) {
  // The list goes by address, and the pointer is non-null even for an empty vector. It refers to
  // the caller's vector, with the same limited lifetime as the callback arguments elsewhere in
  // these wrappers.
  handle = gxUi_ComboBox_Create(parent, w, h, x, y, &items, font.Get(), fontSize);
  return handle;
}

void SComboBox::SetImage(SImage normal, SImage over, SImage pushed) {
  gxUi_ComboBox_SetImage(handle, normal.Get(), over.Get(), pushed.Get());
}

// SSlider, SSliderV and SScrollBarV.

SSlider::SSlider(gxUi* parent, int w, int h, int x, int y, SFont font, int fontSize)
    : SControl(Recorded(gxUi_Slider_Create(parent, w, h, x, y, font.Get(), fontSize))) {}

gxUi* SSlider::Create(gxUi* parent, int w, int h, int x, int y, SFont font, int fontSize) {
  handle = gxUi_Slider_Create(parent, w, h, x, y, font.Get(), fontSize);
  return handle;
}

void SSlider::SetImage(SImage background, SImage fill, SImage knob) {
  gxUi_Slider_SetImage(handle, background.Get(), fill.Get(), knob.Get());
}
void SSlider::SetValue(float value) { gxUi_Slider_SetValue(handle, value); }
void SSlider::SetRange(float min, float max) { gxUi_Slider_SetRange(handle, min, max); }
// The two float callbacks, this one and the release one, are set through different flat functions,
// so a host that wants both has to set both.
void SSlider::SetCallBack(const std::function<void(float)>& callback) {
  gxUi_Slider_SetCallBack(handle, &callback);
}
void SSlider::SetCallBackRelease(const std::function<void(float)>& callback) {
  gxUi_Slider_SetCallBackRelease(handle, &callback);
}

SSliderV::SSliderV(gxUi* parent, int w, int h, int x, int y, SFont font, int fontSize)
    : SControl(Recorded(gxUi_SliderV_Create(parent, w, h, x, y, font.Get(), fontSize))) {}

gxUi* SSliderV::Create(gxUi* parent, int w, int h, int x, int y, SFont font, int fontSize) {
  handle = gxUi_SliderV_Create(parent, w, h, x, y, font.Get(), fontSize);
  return handle;
}

// SSliderV mirrors SSlider member for member but uses the gxUi_SliderV functions throughout; keep
// the two families apart, since the handle type is the same and the compiler cannot tell them
// apart.
void SSliderV::SetImage(SImage background, SImage fill, SImage knob) {
  gxUi_SliderV_SetImage(handle, background.Get(), fill.Get(), knob.Get());
}
void SSliderV::SetValue(float value) { gxUi_SliderV_SetValue(handle, value); }
void SSliderV::SetRange(float min, float max) { gxUi_SliderV_SetRange(handle, min, max); }
void SSliderV::SetCallBack(const std::function<void(float)>& callback) {
  gxUi_SliderV_SetCallBack(handle, &callback);
}
void SSliderV::SetCallBackRelease(const std::function<void(float)>& callback) {
  gxUi_SliderV_SetCallBackRelease(handle, &callback);
}

SScrollBarV::SScrollBarV(gxUi* parent, int w, int h, int x, int y, SFont font, int fontSize)
    : SControl(Recorded(gxUi_ScrollBarV_Create(parent, w, h, x, y, font.Get(), fontSize))) {}

gxUi* SScrollBarV::Create(gxUi* parent, int w, int h, int x, int y, SFont font, int fontSize) {
  // The raw pointer selects the overload below, as in SLabel::Create.
  return Create(parent, w, h, x, y, font.Get(), fontSize);
}

gxUi* SScrollBarV::Create(gxUi* parent, int w, int h, int x, int y, gxFont* font, int fontSize) {
  // Creation is the one operation with a scroll bar function of its own; the setters that follow
  // all go through the gxUi_SliderV functions.
  handle = gxUi_ScrollBarV_Create(parent, w, h, x, y, font, fontSize);
  return handle;
}

// The vertical slider's functions serve the scroll bar: both keep these members alike.
void SScrollBarV::SetImage(SImage background, SImage fill, SImage knob) {
  gxUi_SliderV_SetImage(handle, background.Get(), fill.Get(), knob.Get());
}
void SScrollBarV::SetValue(float value) { gxUi_SliderV_SetValue(handle, value); }
void SScrollBarV::SetRange(float min, float max) { gxUi_SliderV_SetRange(handle, min, max); }
void SScrollBarV::SetCallBack(const std::function<void(float)>& callback) {
  gxUi_SliderV_SetCallBack(handle, &callback);
}
void SScrollBarV::SetCallBackRelease(const std::function<void(float)>& callback) {
  gxUi_SliderV_SetCallBackRelease(handle, &callback);
}

// SListView.

SListView::SListView(gxUi* parent, int w, int h, int x, int y, SFont font, int fontSize)
    : SControl(Recorded(gxUi_ListView_Create(parent, w, h, x, y, font.Get(), fontSize))) {}

gxUi* SListView::Create(gxUi* parent, int w, int h, int x, int y, SFont font, int fontSize) {
  handle = gxUi_ListView_Create(parent, w, h, x, y, font.Get(), fontSize);
  return handle;
}

void SListView::AddColumn(const Column& column) { gxUi_ListView_AddColumn(handle, column); }

void SListView::SetItemHeight(float height) {
  // There is no flat function for this, so the list is reached directly through With, as SCheckBox
  // does. The height is passed on exactly as given, with no range applied here.
  With<ListView>(handle, [&](ListView& list) { list.setItemHeight(height); });
}

void SListView::SetVisible(bool visible) { gxUi_ListView_SetVisible(handle, visible); }
