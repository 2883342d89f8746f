// Exported widget and font functions: creators that build a widget under a parent and register
// it with the parent's screen, setters and getters that forward to the widget classes, and the
// font functions.
//
// Handles are raw and owned by the screen's device until gxGL_Delete. A creator returns null,
// and builds nothing, for a null parent, a parent that cannot place children (a widget inside a
// window), or a parent whose screen is deleted or being deleted. Setters and getters do nothing
// for a null handle or a handle of another widget kind (getters then give "" or (0, 0)).
// Colours given as ints, or as Color, are kept within 0..255.
//
// Threads: creators, setters and getters take the screen's UI lock (and the creators the
// registry lock after it), so they may run on host threads while the render thread draws.
// gxFont_Create, gxFont_Draw and gxFont_DrawIcon make GL calls: render thread, inside a hook.
#pragma once

#include <functional>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "button.h"
#include "column.h"
#include "gx_export.h"
#include "gx_font.h"
#include "gx_types.h"
#include "popup.h"

class gxGL;
class gxFont;
class gxImage;
class Widget;
using gxUi = Widget;

extern "C" {
// Creators: size (w, h) and position (x, y) in the parent, y downwards.
GX_API gxUi* gxUi_Window_Create(gxUi* parent, int w, int h, int x, int y);
// A popup is not available through the flat functions: always null.
GX_API gxUi* gxUi_Popup_Create(gxUi* parent, int w, int h, int x, int y);
GX_API gxUi* gxUi_Button_Create(gxUi* parent, int w, int h, int x, int y, std::string caption,
                                gxFont* font, int fontSize);
GX_API gxUi* gxUi_Button_Create_Text_Icon(gxUi* parent, int w, int h, int x, int y,
                                          std::string caption, gxFont* textFont, int textSize,
                                          gxFont* iconFont, int iconSize);
GX_API gxUi* gxUi_Button_Create_Basic(gxUi* parent, int w, int h, int x, int y,
                                      std::string caption);
GX_API gxUi* gxUi_Label_Create(gxUi* parent, int w, int h, int x, int y, std::string caption,
                               gxFont* font, int fontSize);
// The font of the slider creators is not used.
GX_API gxUi* gxUi_Slider_Create(gxUi* parent, int w, int h, int x, int y, gxFont* font,
                                int fontSize);
GX_API gxUi* gxUi_SliderV_Create(gxUi* parent, int w, int h, int x, int y, gxFont* font,
                                 int fontSize);
GX_API gxUi* gxUi_Textbox_Create(gxUi* parent, int w, int h, int x, int y, std::string text,
                                 gxFont* font, int fontSize);
GX_API gxUi* gxUi_CheckBox_Create(gxUi* parent, int w, int h, int x, int y, std::string caption,
                                  gxFont* font, int fontSize);
// The items serve as their own short forms; a null list gives a box without items.
GX_API gxUi* gxUi_ComboBox_Create(gxUi* parent, int w, int h, int x, int y,
                                  const std::vector<std::string>* items, gxFont* font,
                                  int fontSize);
GX_API gxUi* gxUi_ListView_Create(gxUi* parent, int w, int h, int x, int y, gxFont* font,
                                  int fontSize);

// Windows and popups (border and background: windows and popups only).
GX_API void gxUi_Window_SetBorder(gxUi* ui, int r, int g, int b, int a);
GX_API void gxUi_Popup_SetBorder(gxUi* ui, int r, int g, int b, int a);
GX_API void gxUi_Window_SetBackgroundColor(gxUi* ui, int r, int g, int b, int a);
// The normal image of any widget; null clears it.
GX_API void gxUi_Window_SetImage(gxUi* ui, gxImage* image);
GX_API void gxUi_Label_SetImage(gxUi* ui, gxImage* image);
GX_API void gxUi_Popup_SetImage(gxUi* ui, gxImage* image);
GX_API void gxUi_Textbox_SetImage(gxUi* ui, gxImage* image);
// Visibility, size and position of any widget.
GX_API void gxUi_Window_SetVisible(gxUi* ui, bool visible);
GX_API void gxUi_Popup_SetVisible(gxUi* ui, bool visible);
GX_API void gxUi_ListView_SetVisible(gxUi* ui, bool visible);
GX_API void gxUi_Window_SetSize(gxUi* ui, int w, int h);
GX_API void gxUi_Window_SetPosition(gxUi* ui, int x, int y);
GX_API void gxUi_Window_SetTextFont(gxUi* ui, gxFont* font);
GX_API void gxUi_Window_SetIconFont(gxUi* ui, gxFont* font);
// Text and icon sizes of any widget.
GX_API void gxUi_Window_SetTextFontSize(gxUi* ui, int size);
GX_API void gxUi_Button_SetTextFontSize(gxUi* ui, int size);
GX_API void gxUi_Window_SetIconFontSize(gxUi* ui, int size);
GX_API void gxUi_Button_SetIconFontSize(gxUi* ui, int size);
GX_API void gxUi_Popup_SetPosition(gxUi* ui, SPopupPosition mode, int x, int y);

// Buttons (popup buttons and combo boxes are buttons too).
// All three images or none: one null image changes nothing.
GX_API void gxUi_Button_SetImage(gxUi* ui, gxImage* normal, gxImage* over, gxImage* pushed);
// Kept only while the button is enabled; a null callback changes nothing.
GX_API void gxUi_Button_SetCallBack(gxUi* ui, const std::function<void()>* callback);
GX_API void gxUi_Button_SetChangeCallBack(gxUi* ui, const std::function<void(bool)>* callback);
// The caption of a button or a label, under either name.
GX_API void gxUi_Button_SetCaption(gxUi* ui, std::string caption);
GX_API void gxUi_Label_SetCaption(gxUi* ui, std::string caption);
GX_API std::string gxUi_Button_GetCaption(gxUi* ui);
GX_API void gxUi_Button_SetIcon(gxUi* ui, int codepoint);
GX_API void gxUi_Button_SetIconPosition(gxUi* ui, Button::IconPosition position);
GX_API void gxUi_Button_SetTextFont(gxUi* ui, gxFont* font);
GX_API void gxUi_Button_SetIconFont(gxUi* ui, gxFont* font);
GX_API void gxUi_Button_SetFlags(gxUi* ui, int flags);
// The button colours; a null colour changes nothing.
GX_API void gxUi_Button_SetForegroundColor(gxUi* ui, const Color* colour);
GX_API void gxUi_Button_SetBackgroundColor(gxUi* ui, const Color* colour);
GX_API void gxUi_Button_SetFrameColor(gxUi* ui, const Color* colour);
GX_API void gxUi_Button_SetForegroundSelectColor(gxUi* ui, const Color* colour);
GX_API void gxUi_Button_SetBackgroundSelectColor(gxUi* ui, const Color* colour);
GX_API void gxUi_Button_SetFrameSelectColor(gxUi* ui, const Color* colour);
GX_API void gxUi_Button_SetForegroundDisableColor(gxUi* ui, const Color* colour);
GX_API void gxUi_Button_SetBackgroundDisableColor(gxUi* ui, const Color* colour);
GX_API void gxUi_Button_SetFrameDisableColor(gxUi* ui, const Color* colour);
GX_API void gxUi_Button_SetForegroundOverColor(gxUi* ui, const Color* colour);
GX_API void gxUi_Button_SetBackgroundOverColor(gxUi* ui, const Color* colour);
GX_API void gxUi_Button_SetForegroundOldOverColor(gxUi* ui, const Color* colour);
GX_API void gxUi_Button_SetBackgroundOldOverColor(gxUi* ui, const Color* colour);

// Labels.
GX_API void gxUi_Label_SetFontAlign(gxUi* ui, AlignX x, AlignY y);
GX_API void gxUi_Label_SetFontColor(gxUi* ui, int r, int g, int b, int a);
GX_API std::string gxUi_Label_GetCaption(gxUi* ui);

// Sliders; the vertical setters serve vertical scroll bars too. Values are stored unclamped.
GX_API void gxUi_Slider_SetImage(gxUi* ui, gxImage* background, gxImage* fill, gxImage* knob);
GX_API void gxUi_SliderV_SetImage(gxUi* ui, gxImage* background, gxImage* fill, gxImage* knob);
GX_API void gxUi_Slider_SetValue(gxUi* ui, float value);
GX_API void gxUi_Slider_SetRange(gxUi* ui, float min, float max);
GX_API void gxUi_Slider_SetCallBack(gxUi* ui, const std::function<void(float)>* callback);
GX_API void gxUi_Slider_SetCallBackRelease(gxUi* ui, const std::function<void(float)>* callback);
GX_API void gxUi_SliderV_SetValue(gxUi* ui, float value);
GX_API void gxUi_SliderV_SetRange(gxUi* ui, float min, float max);
GX_API void gxUi_SliderV_SetCallBack(gxUi* ui, const std::function<void(float)>* callback);
GX_API void gxUi_SliderV_SetCallBackRelease(gxUi* ui, const std::function<void(float)>* callback);

// Combo boxes: the three images when all are given, then, in every case, the box's images go to
// its item buttons.
GX_API void gxUi_ComboBox_SetImage(gxUi* ui, gxImage* normal, gxImage* over, gxImage* pushed);

// List views.
GX_API void gxUi_ListView_AddColumn(gxUi* ui, Column column);

// The widget's position on the screen: its own plus its ancestors', the screen's included.
GX_API glm::ivec2 gxUi_GetPosition(gxUi* ui);

// Fonts. A null font makes the drawing and colour functions do nothing.
GX_API gxFont* gxFont_Create(gxGL* screen, int index);
GX_API void gxFont_Draw(gxFont* font, std::string text, float x, float y, float size);
GX_API void gxFont_DrawIcon(gxFont* font, int codepoint, float x, float y, float size);
// Only the low 8 bits of each component count (266 is 10).
GX_API void gxFont_SetColor(gxFont* font, int r, int g, int b, int a);
}
