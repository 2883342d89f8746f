// Widget and font functions. Creators register under the parent's screen UI lock and then the
// registry lock (the render thread's order); setters find their widget's kind by a checked
// downcast, so a handle of another kind is left alone instead of being written as if it were.
#include "gx_ui_api.h"

#include <cmath>
#include <memory>
#include <mutex>

#include "check_box.h"
#include "combo_box.h"
#include "gl_device.h"
#include "gl_render.h"
#include "font_internal.h"
#include "gx_font.h"
#include "gx_ui_internal.h"
#include "label.h"
#include "list_view.h"
#include "slider.h"
#include "text_box.h"
#include "v_scroll_bar.h"
#include "v_slider.h"
#include "window.h"

namespace {

// Owner in the registry's map: windows are placed by the screen, everything else by its parent.
enum class Owner { kScreen, kParent };

// Builds one widget of kind T under parent and registers it with the parent's device; make
// constructs it, configure applies the creator's settings after size and position.
template <typename T, typename Make, typename Configure>
gxUi* CreateRegistered(gxUi* parent, int w, int h, int x, int y, Owner owner, Make make,
                       Configure configure) {
  // A null parent returns before any lookup, so this refusal takes no lock and prints no console
  // line of its own.
  if (!parent) return nullptr;
  std::shared_ptr<gxGLDevice> device;
  {
    // This lock is confined to its block. Holding the registry lock while waiting for the UI lock
    // below would reverse the render thread's order, and the two threads could then block each
    // other for good. The shared_ptr carries the device across the gap between the two locks.
    std::lock_guard<std::recursive_mutex> registry(RegistryMutex());
    device = OpenDeviceOfUi(parent);
    // A refused creation shows its lookup's console line too.
    if (!device) GetDeviceIndexUi(parent);
  }
  if (!device) return nullptr;
  // The device variable is declared before both guards, so it is released after them on every
  // return. If it holds the last reference, the device is destroyed with neither lock held by this
  // function.
  std::lock_guard<std::recursive_mutex> ui(device->gl->UiLock());
  std::lock_guard<std::recursive_mutex> registry(RegistryMutex());
  // Looked up again, with its console lines: the screen may have begun closing meanwhile.
  const int index = GetDeviceIndexUi(parent);
  // The index is only good while the registry lock is held, so it is fetched and used under the
  // same guard. A negative index must be ruled out first because the next test subscripts with it.
  // The comparison then catches a parent that now resolves to another device than the one whose UI
  // lock was taken.
  if (index < 0 || vec_gl_device[index] != device || device->closing) return nullptr;
  // The parent was confirmed under both locks just above, so the constructor gets a pointer that
  // is still registered. Until the push below, this shared_ptr is the only owner: if make or
  // configure throws, the half-built widget is destroyed and nothing has been registered.
  std::shared_ptr<T> widget = make(parent);
  widget->size = glm::ivec2(w, h);
  widget->position = glm::ivec2(x, y);
  configure(*widget);
  // The device's list takes a share of the widget, which keeps the raw pointer returned below
  // valid after the local shared_ptr goes. It comes before AddUiTable so that the table is given a
  // widget the device already owns.
  device->ui_list.push_back(widget);
  // With kScreen the entry goes under the screen even when the parent passed in is another widget;
  // the widget's constructor was still given that parent. With kParent both are the same.
  AddUiTable(owner == Owner::kScreen ? static_cast<Widget*>(device->gl.get()) : parent,
             widget.get());
  return widget.get();
}

// Nothing to configure beyond size and position.
struct NoSettings {
  // Taking the base type lets the one functor serve as the configure step for both windows and
  // buttons.
  void operator()(Widget&) const {}
};

// The caption setters and getters serve buttons and labels alike.
void SetCaptionOf(gxUi* ui, const std::string& caption) {
  // Trying both kinds in turn replaces a test of the kind: the downcast that does not fit leaves
  // the handle alone, and a handle that is neither keeps its state.
  With<Button>(ui, [&](Button& b) { b.setCaption(caption); });
  With<Label>(ui, [&](Label& l) { l.setCaption(caption); });
}

// The string starts empty and stays so when neither downcast fits. It is filled inside the
// callback and returned by value, so the caller never holds a reference into a widget that the
// render thread is using.
std::string CaptionOf(gxUi* ui) {
  std::string caption;
  With<Button>(ui, [&](Button& b) { caption = b.caption(); });
  With<Label>(ui, [&](Label& l) { caption = l.getCaption(); });
  return caption;
}

// The vertical setters take vertical sliders and vertical scroll bars, never horizontal ones.
template <typename Apply>
void WithVertical(gxUi* ui, Apply apply) {
  // The callers below pass lambdas that take a SliderBase&, so one body serves both kinds. An
  // Apply written for VSlider& alone would not compile against the second call.
  With<VSlider>(ui, apply);
  With<VScrollBar>(ui, apply);
}

// The member pointer selects which of the button's colours is written, so the null test and the
// clamping exist once for the whole family of colour setters.
void SetButtonColour(gxUi* ui, const Color* colour, void (Button::*set)(Color)) {
  if (!colour) return;
  const Color c = ClampedColor(colour->r, colour->g, colour->b, colour->a);
  With<Button>(ui, [&](Button& b) { (b.*set)(c); });
}

// Called from within the callbacks of With, so the three pointers change together under the UI
// lock and a frame cannot be drawn with a mix of old and new images. One null pointer leaves all
// three as they were.
void SetThreeImages(SliderBase& s, gxImage* background, gxImage* fill, gxImage* knob) {
  if (!background || !fill || !knob) return;
  s.backgroundImage = background;
  s.fillImage = fill;
  s.knobImage = knob;
}

}  // namespace

// NaN needs its own test because every comparison with it is false: it would pass both range
// checks and come out unchanged. Here NaN and -5 give 0, 300 gives 255 and 128 stays 128.
float ClampedComponent(float v) {
  if (std::isnan(v) || v < 0.0f) return 0.0f;
  return v > 255.0f ? 255.0f : v;
}

// The int setters pass their components straight in and rely on the conversion to float, so (300,
// -5, 128, 255) becomes (255, 0, 128, 255).
Color ClampedColor(float r, float g, float b, float a) {
  return Color(ClampedComponent(r), ClampedComponent(g), ClampedComponent(b),
               ClampedComponent(a));
}

// Takes a snapshot of the present bounds, so call it once position and size hold the values meant
// as the base. gxUi_Window_SetSize and gxUi_Window_SetPosition write only the live fields; the
// base follows when this runs again.
void RecordBaseBounds(gxUi* ui) {
  With<Widget>(ui, [](Widget& w) {
    w.basePosition = w.position;
    w.baseSize = w.size;
  });
}

// The one creator here that registers under the screen: a window created with another window as
// parent is still placed by the screen.
gxUi* gxUi_Window_Create(gxUi* parent, int w, int h, int x, int y) {
  return CreateRegistered<Window>(
      parent, w, h, x, y, Owner::kScreen,
      [](gxUi* p) { return std::make_shared<Window>(p, "", 0); }, NoSettings());
}

gxUi* gxUi_Popup_Create(gxUi*, int, int, int, int) { return nullptr; }

// The lambdas capture the arguments by reference, here and in the creators below. That holds
// because CreateRegistered runs both before it returns; storing either for later would leave
// dangling references.
gxUi* gxUi_Button_Create(gxUi* parent, int w, int h, int x, int y, std::string caption,
                         gxFont* font, int fontSize) {
  return CreateRegistered<Button>(
      parent, w, h, x, y, Owner::kParent,
      [&](gxUi* p) { return std::make_shared<Button>(p, caption, font); },
      [&](Button& b) { b.textFontSize = fontSize; });
}

gxUi* gxUi_Button_Create_Text_Icon(gxUi* parent, int w, int h, int x, int y, std::string caption,
                                   gxFont* textFont, int textSize, gxFont* iconFont, int iconSize) {
  return CreateRegistered<Button>(
      parent, w, h, x, y, Owner::kParent,
      [&](gxUi* p) { return std::make_shared<Button>(p, caption, textFont, iconFont); },
      [&](Button& b) {
        // Both sizes are written after construction, so they replace whatever the constructor put
        // there.
        b.textFontSize = textSize;
        b.iconFontSize = iconSize;
      });
}

gxUi* gxUi_Button_Create_Basic(gxUi* parent, int w, int h, int x, int y, std::string caption) {
  // No text size is written here, so the button keeps the one its constructor set, and it is built
  // with a null font.
  return CreateRegistered<Button>(
      parent, w, h, x, y, Owner::kParent,
      [&](gxUi* p) { return std::make_shared<Button>(p, caption, nullptr); }, NoSettings());
}

gxUi* gxUi_Label_Create(gxUi* parent, int w, int h, int x, int y, std::string caption, gxFont* font,
                        int fontSize) {
  return CreateRegistered<Label>(
      parent, w, h, x, y, Owner::kParent,
      [&](gxUi* p) { return std::make_shared<Label>(p, caption, font, "sans", -1); },
      [&](Label& l) { l.textFontSize = fontSize; });
}

gxUi* gxUi_Slider_Create(gxUi* parent, int w, int h, int x, int y, gxFont*, int fontSize) {
  // The unnamed font parameter is dropped, but the font size is still recorded on the slider.
  return CreateRegistered<Slider>(
      parent, w, h, x, y, Owner::kParent, [](gxUi* p) { return std::make_shared<Slider>(p); },
      [&](Slider& s) { s.textFontSize = fontSize; });
}

gxUi* gxUi_SliderV_Create(gxUi* parent, int w, int h, int x, int y, gxFont*, int fontSize) {
  return CreateRegistered<VSlider>(
      parent, w, h, x, y, Owner::kParent, [](gxUi* p) { return std::make_shared<VSlider>(p); },
      [&](VSlider& s) { s.textFontSize = fontSize; });
}

gxUi* gxUi_ScrollBarV_Create(gxUi* parent, int w, int h, int x, int y, gxFont*, int fontSize) {
  // The result is not a VSlider, but the gxUi_SliderV_ setters accept it because WithVertical
  // tries both kinds.
  return CreateRegistered<VScrollBar>(
      parent, w, h, x, y, Owner::kParent, [](gxUi* p) { return std::make_shared<VScrollBar>(p); },
      [&](VScrollBar& s) { s.textFontSize = fontSize; });
}

gxUi* gxUi_Textbox_Create(gxUi* parent, int w, int h, int x, int y, std::string text, gxFont* font,
                          int fontSize) {
  return CreateRegistered<TextBox>(
      parent, w, h, x, y, Owner::kParent,
      [&](gxUi* p) { return std::make_shared<TextBox>(p, text, font, "sans", -1); },
      [&](TextBox& t) { t.setFontSize(fontSize); });
}

gxUi* gxUi_CheckBox_Create(gxUi* parent, int w, int h, int x, int y, std::string caption,
                           gxFont* font, int fontSize) {
  return CreateRegistered<CheckBox>(
      parent, w, h, x, y, Owner::kParent,
      [&](gxUi* p) {
        // The empty std::function means the box starts without a handler. The font size goes to
        // the constructor and is set once more after the widget has its size.
        return std::make_shared<CheckBox>(p, caption, std::function<void(bool)>(), font, fontSize);
      },
      [&](CheckBox& c) { c.setFontSize(fontSize); });
}

gxUi* gxUi_ComboBox_Create(gxUi* parent, int w, int h, int x, int y,
                           const std::vector<std::string>* items, gxFont* font, int fontSize) {
  return CreateRegistered<ComboBox>(
      parent, w, h, x, y, Owner::kParent,
      [&](gxUi* p) { return std::make_shared<ComboBox>(p, font); },
      [&](ComboBox& c) {
        c.textFontSize = fontSize;
        // Runs last, when size, position and font size are already in place, so anything setItems
        // derives from them sees the final values.
        if (items) c.setItems(*items, *items);
      });
}

gxUi* gxUi_ListView_Create(gxUi* parent, int w, int h, int x, int y, gxFont* font, int fontSize) {
  return CreateRegistered<ListView>(
      parent, w, h, x, y, Owner::kParent,
      [&](gxUi* p) { return std::make_shared<ListView>(p, font); },
      [&](ListView& l) { l.textFontSize = fontSize; });
}

// Windows and popups.

void gxUi_Window_SetBorder(gxUi* ui, int r, int g, int b, int a) {
  const Color c = ClampedColor(r, g, b, a);
  With<Window>(ui, [&](Window& w) { w.setBorder(c); });
}

void gxUi_Popup_SetBorder(gxUi* ui, int r, int g, int b, int a) {
  // Works for popups because the downcast to Window accepts them as well.
  gxUi_Window_SetBorder(ui, r, g, b, a);
}

void gxUi_Window_SetBackgroundColor(gxUi* ui, int r, int g, int b, int a) {
  const Color c = ClampedColor(r, g, b, a);
  With<Window>(ui, [&](Window& w) { w.setBackColor(c); });
}

void gxUi_Window_SetImage(gxUi* ui, gxImage* image) {
  // Only the raw pointer is kept, without a share in the image. An image from gxImage_Load_Image
  // is kept alive by its device's image_list, so use it with widgets of the same screen.
  With<Widget>(ui, [&](Widget& w) { w.image = image; });
}
void gxUi_Label_SetImage(gxUi* ui, gxImage* image) { gxUi_Window_SetImage(ui, image); }
void gxUi_Popup_SetImage(gxUi* ui, gxImage* image) { gxUi_Window_SetImage(ui, image); }
void gxUi_Textbox_SetImage(gxUi* ui, gxImage* image) { gxUi_Window_SetImage(ui, image); }

void gxUi_Window_SetVisible(gxUi* ui, bool visible) {
  With<Widget>(ui, [&](Widget& w) { w.visible = visible; });
}
void gxUi_Popup_SetVisible(gxUi* ui, bool visible) { gxUi_Window_SetVisible(ui, visible); }
void gxUi_ListView_SetVisible(gxUi* ui, bool visible) { gxUi_Window_SetVisible(ui, visible); }

void gxUi_Window_SetSize(gxUi* ui, int w, int h) {
  // Leaves baseSize as RecordBaseBounds last stored it.
  With<Widget>(ui, [&](Widget& widget) { widget.size = glm::ivec2(w, h); });
}

void gxUi_Window_SetPosition(gxUi* ui, int x, int y) {
  With<Widget>(ui, [&](Widget& widget) { widget.position = glm::ivec2(x, y); });
}

void gxUi_Window_SetTextFont(gxUi* ui, gxFont* font) {
  // Fonts are set on windows only, while the size setters below go through Widget and so reach
  // every kind.
  With<Window>(ui, [&](Window& w) { w.setTextFont(font); });
}

void gxUi_Window_SetIconFont(gxUi* ui, gxFont* font) {
  With<Window>(ui, [&](Window& w) { w.setIconFont(font); });
}

void gxUi_Window_SetTextFontSize(gxUi* ui, int size) {
  With<Widget>(ui, [&](Widget& w) { w.textFontSize = size; });
}
void gxUi_Button_SetTextFontSize(gxUi* ui, int size) { gxUi_Window_SetTextFontSize(ui, size); }

void gxUi_Window_SetIconFontSize(gxUi* ui, int size) {
  With<Widget>(ui, [&](Widget& w) { w.iconFontSize = size; });
}
void gxUi_Button_SetIconFontSize(gxUi* ui, int size) { gxUi_Window_SetIconFontSize(ui, size); }

void gxUi_Popup_SetPosition(gxUi* ui, SPopupPosition mode, int x, int y) {
  // The coordinates are stored whatever the mode is, and a handle that is a plain window is left
  // alone.
  With<Popup>(ui, [&](Popup& p) {
    p.placement = mode;
    p.absolutePosition = glm::ivec2(x, y);
  });
}

// Buttons.

void gxUi_Button_SetImage(gxUi* ui, gxImage* normal, gxImage* over, gxImage* pushed) {
  if (!normal || !over || !pushed) return;
  With<Button>(ui, [&](Button& b) {
    b.image = normal;
    b.overImage = over;
    b.pushedImage = pushed;
  });
}

void gxUi_Button_SetCallBack(gxUi* ui, const std::function<void()>* callback) {
  if (!callback) return;
  With<Button>(ui, [&](Button& b) { b.setCallback(*callback); });  // kept only while enabled
}

void gxUi_Button_SetChangeCallBack(gxUi* ui, const std::function<void(bool)>* callback) {
  if (!callback) return;
  With<Button>(ui, [&](Button& b) { b.setChangeCallback(*callback); });
}

void gxUi_Button_SetCaption(gxUi* ui, std::string caption) { SetCaptionOf(ui, caption); }
void gxUi_Label_SetCaption(gxUi* ui, std::string caption) { SetCaptionOf(ui, caption); }
std::string gxUi_Button_GetCaption(gxUi* ui) { return CaptionOf(ui); }
std::string gxUi_Label_GetCaption(gxUi* ui) { return CaptionOf(ui); }

void gxUi_Button_SetIcon(gxUi* ui, int codepoint) {
  With<Button>(ui, [&](Button& b) { b.setIcon(codepoint); });
}

void gxUi_Button_SetIconPosition(gxUi* ui, Button::IconPosition position) {
  With<Button>(ui, [&](Button& b) { b.setIconPosition(position); });
}

void gxUi_Button_SetTextFont(gxUi* ui, gxFont* font) {
  With<Button>(ui, [&](Button& b) { b.setTextFont(font); });
}

void gxUi_Button_SetIconFont(gxUi* ui, gxFont* font) {
  With<Button>(ui, [&](Button& b) { b.setIconFont(font); });
}

void gxUi_Button_SetFlags(gxUi* ui, int flags) {
  With<Button>(ui, [&](Button& b) { b.setFlags(flags); });
}

// The name is pasted into the exported function and also used as the Button member, so
// SetFrameColor yields gxUi_Button_SetFrameColor calling Button::SetFrameColor. A new colour needs
// a void Button member taking a Color under exactly that name, a line below and a declaration in
// the header.
#define GX_BUTTON_COLOUR_SETTER(Name)                      \
  void gxUi_Button_##Name(gxUi* ui, const Color* colour) { \
    SetButtonColour(ui, colour, &Button::Name);            \
  }
GX_BUTTON_COLOUR_SETTER(SetForegroundColor)
GX_BUTTON_COLOUR_SETTER(SetBackgroundColor)
GX_BUTTON_COLOUR_SETTER(SetFrameColor)
GX_BUTTON_COLOUR_SETTER(SetForegroundSelectColor)
GX_BUTTON_COLOUR_SETTER(SetBackgroundSelectColor)
GX_BUTTON_COLOUR_SETTER(SetFrameSelectColor)
GX_BUTTON_COLOUR_SETTER(SetForegroundDisableColor)
GX_BUTTON_COLOUR_SETTER(SetBackgroundDisableColor)
GX_BUTTON_COLOUR_SETTER(SetFrameDisableColor)
GX_BUTTON_COLOUR_SETTER(SetForegroundOverColor)
GX_BUTTON_COLOUR_SETTER(SetBackgroundOverColor)
GX_BUTTON_COLOUR_SETTER(SetForegroundOldOverColor)
GX_BUTTON_COLOUR_SETTER(SetBackgroundOldOverColor)
#undef GX_BUTTON_COLOUR_SETTER

// Labels.

void gxUi_Label_SetFontAlign(gxUi* ui, AlignX x, AlignY y) {
  // The casts carry over the bare numbers, so the enumerators of AlignX and AlignY must keep the
  // same values as their counterparts in FONTAlign.
  With<Label>(
      ui, [&](Label& l) { l.setFontAlign(static_cast<FONTAlign>(x), static_cast<FONTAlign>(y)); });
}

void gxUi_Label_SetFontColor(gxUi* ui, int r, int g, int b, int a) {
  // Clamps, unlike gxFont_SetColor: a component of 256 becomes 255 here but 0 there.
  const Color c = ClampedColor(r, g, b, a);
  With<Label>(ui, [&](Label& l) { l.setColor(c); });
}

// Sliders and scroll bars.

void gxUi_Slider_SetImage(gxUi* ui, gxImage* background, gxImage* fill, gxImage* knob) {
  // A vertical slider or scroll bar does not pass this downcast; it needs gxUi_SliderV_SetImage.
  With<Slider>(ui, [&](Slider& s) { SetThreeImages(s, background, fill, knob); });
}

void gxUi_SliderV_SetImage(gxUi* ui, gxImage* background, gxImage* fill, gxImage* knob) {
  WithVertical(ui, [&](SliderBase& s) { SetThreeImages(s, background, fill, knob); });
}

void gxUi_Slider_SetValue(gxUi* ui, float value) {
  With<Slider>(ui, [&](Slider& s) { s.setValue(value); });
}

void gxUi_Slider_SetRange(gxUi* ui, float min, float max) {
  With<Slider>(ui, [&](Slider& s) { s.setRange({min, max}); });
}

void gxUi_Slider_SetCallBack(gxUi* ui, const std::function<void(float)>* callback) {
  if (!callback) return;
  With<Slider>(ui, [&](Slider& s) { s.setCallback(*callback); });
}

void gxUi_Slider_SetCallBackRelease(gxUi* ui, const std::function<void(float)>* callback) {
  if (!callback) return;
  With<Slider>(ui, [&](Slider& s) { s.setFinalCallback(*callback); });
}

void gxUi_SliderV_SetValue(gxUi* ui, float value) {
  WithVertical(ui, [&](SliderBase& s) { s.setValue(value); });
}

void gxUi_SliderV_SetRange(gxUi* ui, float min, float max) {
  WithVertical(ui, [&](SliderBase& s) { s.setRange({min, max}); });
}

void gxUi_SliderV_SetCallBack(gxUi* ui, const std::function<void(float)>* callback) {
  if (!callback) return;
  WithVertical(ui, [&](SliderBase& s) { s.setCallback(*callback); });
}

void gxUi_SliderV_SetCallBackRelease(gxUi* ui, const std::function<void(float)>* callback) {
  if (!callback) return;
  WithVertical(ui, [&](SliderBase& s) { s.setFinalCallback(*callback); });
}

// Combo boxes and list views.

void gxUi_ComboBox_SetImage(gxUi* ui, gxImage* normal, gxImage* over, gxImage* pushed) {
  With<ComboBox>(ui, [&](ComboBox& c) {
    // An incomplete set skips only the assignment and not the whole call, unlike
    // gxUi_Button_SetImage, which returns at once.
    if (normal && over && pushed) {
      c.image = normal;
      c.overImage = over;
      c.pushedImage = pushed;
    }
    // Must follow the assignments, since it hands the box's own images on to the item buttons. A
    // call with nulls therefore passes on the images the box already has.
    c.SetImage();
  });
}

void gxUi_ListView_AddColumn(gxUi* ui, Column column) {
  With<ListView>(ui, [&](ListView& l) { l.addColumn(column); });
}

glm::ivec2 gxUi_GetPosition(gxUi* ui) {
  // This is the answer for a null handle, so it cannot be told from a widget that really sits at
  // the origin. Otherwise a widget at (10, 20) in a window at (100, 50), on a screen at (0, 0),
  // gives (110, 70).
  glm::ivec2 position(0, 0);
  With<Widget>(ui, [&](Widget& w) { position = w.screenPosition(); });
  return position;
}

// Fonts.

gxFont* gxFont_Create(gxGL* screen, int index) {
  std::shared_ptr<gxGLDevice> device;
  {
    // Held only for the lookup; the shared_ptr then keeps the device alive while the font is built
    // without the lock.
    std::lock_guard<std::recursive_mutex> registry(RegistryMutex());
    device = OpenDeviceOfScreen(screen);
  }
  if (!device) return nullptr;
  // Reading the font file and making its atlas take a while: not under the registry lock.
  auto font = std::make_shared<gxFont>(index);
  std::lock_guard<std::recursive_mutex> registry(RegistryMutex());
  // The screen may have begun closing while the font was being made. The local shared_ptr is then
  // the only owner, so the font is destroyed on return, after the lock is released.
  if (device->closing) return nullptr;
  // Fonts share the list that owns the widgets, but get no AddUiTable entry because they have no
  // parent to be placed by.
  device->ui_list.push_back(font);
  return font.get();
}

void gxFont_Draw(gxFont* font, std::string text, float x, float y, float size) {
  if (font) font->DrawString(std::move(text), x, y, size);
}

void gxFont_DrawIcon(gxFont* font, int codepoint, float x, float y, float size) {
  if (font) font->DrawIcon(codepoint, x, y, size);
}

void gxFont_SetColor(gxFont* font, int r, int g, int b, int a) {
  // The colour is stored on the font and not passed with a draw, so set it before the gxFont_Draw
  // call it is meant for.
  if (font) font->color = PackTextColor(r, g, b, a);
}
