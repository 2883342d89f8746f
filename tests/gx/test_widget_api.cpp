// The widget and font functions against the registry and the widget classes: who owns each
// widget, which parents can place children, what every setter family does to its own kind and
// leaves alone in every other, colours out of range, screens that are going away, and the list
// view's columns and scroll bar.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "SWrappers.h"
#include "check_box.h"
#include "combo_box.h"
#include "gl_device.h"
#include "gx_gl_api.h"
#include "gx_image.h"
#include "gx_image_api.h"
#include "gx_ui_api.h"
#include "gx_ui_internal.h"
#include "label.h"
#include "list_view.h"
#include "popup.h"
#include "screen_fixture.h"
#include "slider.h"
#include "text_box.h"
#include "v_scroll_bar.h"
#include "v_slider.h"
#include "window.h"

namespace {

// A registered screen without a render thread, so no frame races what the tests read.
struct Registered : ::testing::Test {
  // The tests take this screen to be device 0 and the front of the list, so a device left over
  // from another test must stop them here.
  void SetUp() override {
    ASSERT_TRUE(vec_gl_device.empty());
    screen = gxGL_NewInstance();
  }
  // Each deletion has to take the front device out of the list for this loop to end. A test that
  // has already deleted its screen leaves nothing to do.
  void TearDown() override {
    while (!vec_gl_device.empty()) {
      gxGL* g = vec_gl_device.front()->gl.get();
      gxGL_Delete(&g);
    }
  }
  // An unknown screen has index -1, which at() turns into an exception instead of a read out of
  // range.
  gxGLDevice& Device() { return *vec_gl_device.at(GetDeviceIndexUi(screen)); }
  // Compares addresses without following w, so it can be asked about any pointer.
  bool InRegistry(Widget* w) {
    for (const auto& held : Device().ui_list)
      if (held.get() == w) return true;
    return false;
  }
  // Null means that the map has no entry for the widget.
  Widget* OwnerOf(Widget* w) {
    const auto entry = map_gl_ui.find(w);
    return entry == map_gl_ui.end() ? nullptr : entry->second;
  }

  // Belongs to its device in the registry; a test that deletes it must not follow this pointer
  // afterwards.
  gxGL* screen = nullptr;
};

const std::vector<std::string> kItems = {"one", "two"};

using Creator = std::function<gxUi*(gxUi* parent)>;

// A window made inside a window is entered under the screen, and any other widget under the window
// it was made in. That entry decides whether the widget can itself be a parent, which the device
// index shows: 0 for the first sort, -1 for the second.
TEST_F(Registered, EveryCreatorRegistersItsWidgetWithTheOwnerRule) {
  gxUi* window = gxUi_Window_Create(screen, 300, 200, 100, 200);
  ASSERT_NE(window, nullptr);
  struct Case {
    const char* what;
    Creator create;
    bool ownedByScreen;
    // A widget of the wrong class fails here, since its dynamic_cast gives null. Where a font size
    // is checked it differs between the kinds, so a creator that ignored its argument would be
    // noticed.
    std::function<bool(Widget*)> made;  // the kind and the creator's own settings
  };
  const Case cases[] = {
      {"window in a window", [](gxUi* p) { return gxUi_Window_Create(p, 40, 20, 5, 7); }, true,
       [](Widget* w) { return dynamic_cast<Window*>(w) && w->textFontSize == 15; }},
      {"button", [](gxUi* p) { return gxUi_Button_Create(p, 40, 20, 5, 7, "b", nullptr, 21); },
       false,
       [](Widget* w) {
         auto* b = dynamic_cast<Button*>(w);
         return b && b->caption() == "b" && w->textFontSize == 21;
       }},
      {"button with an icon",
       [](gxUi* p) {
         return gxUi_Button_Create_Text_Icon(p, 40, 20, 5, 7, "i", nullptr, 22, nullptr, 31);
       },
       false,
       [](Widget* w) {
         // Text and icon sizes are separate arguments; 22 and 31 would show them swapped.
         return dynamic_cast<Button*>(w) && w->textFontSize == 22 && w->iconFontSize == 31;
       }},
      {"basic button", [](gxUi* p) { return gxUi_Button_Create_Basic(p, 40, 20, 5, 7, "c"); },
       false, [](Widget* w) { return dynamic_cast<Button*>(w) && !dynamic_cast<ComboBox*>(w); }},
      {"label", [](gxUi* p) { return gxUi_Label_Create(p, 40, 20, 5, 7, "l", nullptr, 23); }, false,
       [](Widget* w) {
         auto* l = dynamic_cast<Label*>(w);
         return l && l->getCaption() == "l" && w->textFontSize == 23 && !w->image;
       }},
      {"slider", [](gxUi* p) { return gxUi_Slider_Create(p, 40, 20, 5, 7, nullptr, 24); }, false,
       [](Widget* w) { return dynamic_cast<Slider*>(w) && w->textFontSize == 24; }},
      {"vertical slider", [](gxUi* p) { return gxUi_SliderV_Create(p, 40, 20, 5, 7, nullptr, 25); },
       false, [](Widget* w) { return dynamic_cast<VSlider*>(w) && w->textFontSize == 25; }},
      {"scroll bar", [](gxUi* p) { return gxUi_ScrollBarV_Create(p, 40, 20, 5, 7, nullptr, 26); },
       false, [](Widget* w) { return dynamic_cast<VScrollBar*>(w) && w->textFontSize == 26; }},
      {"text box", [](gxUi* p) { return gxUi_Textbox_Create(p, 40, 20, 5, 7, "t", nullptr, 17); },
       false,
       [](Widget* w) {
         auto* t = dynamic_cast<TextBox*>(w);
         return t && t->value() == "t";
       }},
      {"check box", [](gxUi* p) { return gxUi_CheckBox_Create(p, 40, 20, 5, 7, "k", nullptr, 19); },
       false,
       [](Widget* w) {
         auto* c = dynamic_cast<CheckBox*>(w);
         return c && c->caption() == "k" && c->fontSize == 19;
       }},
      {"combo box",
       [](gxUi* p) { return gxUi_ComboBox_Create(p, 40, 20, 5, 7, &kItems, nullptr, 27); }, false,
       [](Widget* w) {
         // The creator takes one list of items, which has to serve as the short items as well.
         auto* c = dynamic_cast<ComboBox*>(w);
         return c && c->getItems() == kItems && c->getShortItems() == kItems &&
                w->textFontSize == 27;
       }},
      {"combo box without items",
       [](gxUi* p) { return gxUi_ComboBox_Create(p, 40, 20, 5, 7, nullptr, nullptr, 27); }, false,
       [](Widget* w) {
         // A null list is accepted and makes a combo box with nothing in it.
         auto* c = dynamic_cast<ComboBox*>(w);
         return c && c->getItems().empty();
       }},
      {"list view", [](gxUi* p) { return gxUi_ListView_Create(p, 40, 20, 5, 7, nullptr, 28); },
       false,
       [](Widget* w) {
         // The 28 passed in goes to the widget's text size; the size of the items is a separate
         // value that stays at 20.
         auto* l = dynamic_cast<ListView*>(w);
         return l && l->columns().empty() && l->itemFontSize() == 20.0 && w->textFontSize == 28;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The number of children before the call is the index where the new widget must land, even if
    // a creator appends something else after it.
    const size_t siblings = window->children.size();
    Widget* w = c.create(window);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(c.made(w));
    EXPECT_EQ(w->size, glm::ivec2(40, 20));
    EXPECT_EQ(w->position, glm::ivec2(5, 7));
    EXPECT_EQ(w->parent, window);
    EXPECT_EQ(window->children.at(siblings), w);
    EXPECT_TRUE(InRegistry(w));
    EXPECT_EQ(OwnerOf(w), c.ownedByScreen ? static_cast<Widget*>(screen) : window);
    // Only what the screen owns places children of its own.
    EXPECT_EQ(GetDeviceIndexUi(w), c.ownedByScreen ? 0 : -1);
    // The result is in screen coordinates: the window's 100, 200 plus the widget's own 5, 7.
    EXPECT_EQ(gxUi_GetPosition(w), glm::ivec2(105, 207));
  }
}

// A refusal must return null and leave no trace, neither in the parent's children nor in the
// registry.
TEST_F(Registered, CreatorsRefuseParentsThatCannotPlaceChildren) {
  gxUi* window = gxUi_Window_Create(screen, 300, 200, 0, 0);
  gxUi* button = gxUi_Button_Create_Basic(window, 40, 20, 0, 0, "b");
  // Made on the screen itself, so the screen is its owner and it may have children, although it is
  // a label.
  gxUi* onScreen = gxUi_Label_Create(screen, 40, 20, 0, 0, "s", nullptr, 15);
  ASSERT_NE(button, nullptr);
  // Built without a creator, so no registry entry names it.
  Widget stranger;
  // Taken after the valid widgets are made; the refused calls below must leave the count where it
  // is.
  const size_t registered = Device().ui_list.size();

  EXPECT_EQ(gxUi_Label_Create(button, 10, 10, 0, 0, "x", nullptr, 15), nullptr)
      << "a widget inside a window";
  EXPECT_TRUE(button->children.empty());
  EXPECT_EQ(gxUi_Label_Create(&stranger, 10, 10, 0, 0, "x", nullptr, 15), nullptr);
  EXPECT_TRUE(stranger.children.empty());
  EXPECT_EQ(gxUi_Label_Create(nullptr, 10, 10, 0, 0, "x", nullptr, 15), nullptr);
  // A popup is refused even on a window that accepts other widgets.
  EXPECT_EQ(gxUi_Popup_Create(window, 10, 10, 0, 0), nullptr);
  EXPECT_EQ(gxFont_Create(nullptr, 0), nullptr);
  // The handle has to be looked up by address: following it as a screen would read a plain Widget
  // as something it is not.
  EXPECT_EQ(gxFont_Create(reinterpret_cast<gxGL*>(&stranger), 0), nullptr);
  EXPECT_EQ(Device().ui_list.size(), registered);

  // A widget made directly on the screen can place children; so can a window in a window.
  EXPECT_NE(gxUi_Label_Create(onScreen, 10, 10, 0, 0, "x", nullptr, 15), nullptr);
  // This window's parent is another window, but its owner is the screen, so it can be a parent in
  // turn.
  gxUi* inner = gxUi_Window_Create(window, 100, 100, 10, 10);
  ASSERT_NE(inner, nullptr);
  EXPECT_NE(gxUi_Label_Create(inner, 10, 10, 0, 0, "x", nullptr, 15), nullptr);
}

// One widget of each kind, with the size of its class, for byte-for-byte comparisons.
struct Kind {
  std::string name;
  gxUi* widget;
  // The size of the concrete class, as the type of the widget pointer says nothing about the
  // members a derived class adds.
  size_t size;
};

// The combo box is made first because the popup in the list is the one it owns; a popup cannot be
// created on a window directly. The names must match those in the sets of the setter test.
std::vector<Kind> OneOfEachKind(gxUi* window) {
  auto* combo = gxUi_ComboBox_Create(window, 40, 20, 0, 0, &kItems, nullptr, 15);
  return {
      {"window", gxUi_Window_Create(window, 40, 20, 0, 0), sizeof(Window)},
      {"popup", dynamic_cast<ComboBox*>(combo)->popup(), sizeof(Popup)},
      {"button", gxUi_Button_Create_Basic(window, 40, 20, 0, 0, "b"), sizeof(Button)},
      {"combo box", combo, sizeof(ComboBox)},
      {"label", gxUi_Label_Create(window, 40, 20, 0, 0, "l", nullptr, 15), sizeof(Label)},
      {"check box", gxUi_CheckBox_Create(window, 40, 20, 0, 0, "c", nullptr, 15), sizeof(CheckBox)},
      {"text box", gxUi_Textbox_Create(window, 40, 20, 0, 0, "t", nullptr, 15), sizeof(TextBox)},
      {"slider", gxUi_Slider_Create(window, 40, 20, 0, 0, nullptr, 15), sizeof(Slider)},
      {"vertical slider", gxUi_SliderV_Create(window, 40, 20, 0, 0, nullptr, 15), sizeof(VSlider)},
      {"scroll bar", gxUi_ScrollBarV_Create(window, 40, 20, 0, 0, nullptr, 15), sizeof(VScrollBar)},
      {"list view", gxUi_ListView_Create(window, 40, 20, 0, 0, nullptr, 15), sizeof(ListView)},
  };
}

// Copies the object's own memory. What a member keeps on the heap shows up just through the
// pointers and lengths stored in the object, and widget must point at the very start of the object
// or the copy would run past its end.
std::vector<unsigned char> Bytes(const Kind& k) {
  const auto* p = reinterpret_cast<const unsigned char*>(k.widget);
  return std::vector<unsigned char>(p, p + k.size);
}

// Each row names a setter and the kinds it may change. The setter is called on a fresh widget of
// each kind, and the bytes before and after tell whether it did anything, so a cast to the wrong
// class shows up as a change where none is allowed.
TEST_F(Registered, EverySetterChangesItsOwnKindAndLeavesEveryOtherKindAlone) {
  // Handles are only stored here: no frame runs, so nothing draws with them.
  gxImage a, b, c;
  // Zeroed, aligned storage with no font constructed in it: its address can be stored and
  // compared, but nothing may call into it.
  alignas(gxFont) unsigned char fontStorage[sizeof(gxFont)] = {};
  gxFont* font = reinterpret_cast<gxFont*>(fontStorage);
  const std::function<void()> click = [] {};
  const std::function<void(bool)> change = [](bool) {};
  const std::function<void(float)> value = [](float) {};
  // Has to differ from the colours a new button starts with, or a working setter would leave the
  // bytes equal and look as if it did nothing.
  const Color colour(1, 2, 3, 4);

  const std::set<std::string> all = {"window",          "popup",      "button",   "combo box",
                                     "label",           "check box",  "text box", "slider",
                                     "vertical slider", "scroll bar", "list view"};
  // The window setters reach popups too, and the popup's border setter reaches windows.
  const std::set<std::string> windows = {"window", "popup"};
  // Combo boxes answer to the button setters as well, while the combo box's own image setter
  // leaves plain buttons alone.
  const std::set<std::string> buttons = {"button", "combo box"};
  // The scroll bar has no setters of its own here; it shares the SliderV ones.
  const std::set<std::string> vertical = {"vertical slider", "scroll bar"};
  // For calls with a missing argument, which must change nothing even on the right kind.
  const std::set<std::string> none;
  struct Row {
    const char* what;
    std::set<std::string> changes;  // the kinds the call changes; every other stays byte-equal
    std::function<void(gxUi*)> call;
  };
  // The values must differ from those OneOfEachKind creates with, such as 41 by 21 against 40 by
  // 20, or 33 against a font size of 15. The visibility rows flip the current state for the same
  // reason, and test u first because each row is also called with null.
  std::vector<Row> rows = {
      {"Window_SetBorder", windows, [](gxUi* u) { gxUi_Window_SetBorder(u, 1, 2, 3, 4); }},
      {"Popup_SetBorder", windows, [](gxUi* u) { gxUi_Popup_SetBorder(u, 1, 2, 3, 4); }},
      {"Window_SetBackgroundColor", windows,
       [](gxUi* u) { gxUi_Window_SetBackgroundColor(u, 1, 2, 3, 4); }},
      {"Window_SetTextFont", windows, [&](gxUi* u) { gxUi_Window_SetTextFont(u, font); }},
      {"Window_SetIconFont", windows, [&](gxUi* u) { gxUi_Window_SetIconFont(u, font); }},
      {"Popup_SetPosition",
       {"popup"},
       [](gxUi* u) { gxUi_Popup_SetPosition(u, SPopupPosition_Relative, 5, 6); }},
      {"Window_SetImage", all, [&](gxUi* u) { gxUi_Window_SetImage(u, &a); }},
      {"Label_SetImage", all, [&](gxUi* u) { gxUi_Label_SetImage(u, &b); }},
      {"Popup_SetImage", all, [&](gxUi* u) { gxUi_Popup_SetImage(u, &c); }},
      {"Textbox_SetImage", all, [&](gxUi* u) { gxUi_Textbox_SetImage(u, &a); }},
      {"Window_SetVisible", all, [](gxUi* u) { gxUi_Window_SetVisible(u, !(u && u->visible)); }},
      {"Popup_SetVisible", all, [](gxUi* u) { gxUi_Popup_SetVisible(u, !(u && u->visible)); }},
      {"ListView_SetVisible", all,
       [](gxUi* u) { gxUi_ListView_SetVisible(u, !(u && u->visible)); }},
      {"Window_SetSize", all, [](gxUi* u) { gxUi_Window_SetSize(u, 41, 21); }},
      {"Window_SetPosition", all, [](gxUi* u) { gxUi_Window_SetPosition(u, 3, 4); }},
      {"Window_SetTextFontSize", all, [](gxUi* u) { gxUi_Window_SetTextFontSize(u, 33); }},
      {"Button_SetTextFontSize", all, [](gxUi* u) { gxUi_Button_SetTextFontSize(u, 33); }},
      {"Window_SetIconFontSize", all, [](gxUi* u) { gxUi_Window_SetIconFontSize(u, 34); }},
      {"Button_SetIconFontSize", all, [](gxUi* u) { gxUi_Button_SetIconFontSize(u, 34); }},
      {"Button_SetImage", buttons, [&](gxUi* u) { gxUi_Button_SetImage(u, &a, &b, &c); }},
      {"Button_SetImage with one image missing", none,
       [&](gxUi* u) { gxUi_Button_SetImage(u, &a, nullptr, &c); }},
      {"Button_SetCallBack", buttons, [&](gxUi* u) { gxUi_Button_SetCallBack(u, &click); }},
      {"Button_SetCallBack with none", none, [](gxUi* u) { gxUi_Button_SetCallBack(u, nullptr); }},
      {"Button_SetChangeCallBack", buttons,
       [&](gxUi* u) { gxUi_Button_SetChangeCallBack(u, &change); }},
      {"Button_SetCaption",
       {"button", "combo box", "label"},
       [](gxUi* u) { gxUi_Button_SetCaption(u, "a caption longer than any short string"); }},
      {"Label_SetCaption",
       {"button", "combo box", "label"},
       [](gxUi* u) { gxUi_Label_SetCaption(u, "a caption longer than any short string"); }},
      {"Button_SetIcon", buttons, [](gxUi* u) { gxUi_Button_SetIcon(u, 0xE001); }},
      {"Button_SetIconPosition", buttons,
       [](gxUi* u) { gxUi_Button_SetIconPosition(u, Button::Right); }},
      {"Button_SetTextFont", buttons, [&](gxUi* u) { gxUi_Button_SetTextFont(u, font); }},
      {"Button_SetIconFont", buttons, [&](gxUi* u) { gxUi_Button_SetIconFont(u, font); }},
      {"Button_SetFlags", buttons, [](gxUi* u) { gxUi_Button_SetFlags(u, 2); }},
      {"Button colour given as none", none,
       [](gxUi* u) { gxUi_Button_SetForegroundColor(u, nullptr); }},
      {"Label_SetFontAlign",
       {"label"},
       [](gxUi* u) { gxUi_Label_SetFontAlign(u, AlignX_Right, AlignY_Top); }},
      {"Label_SetFontColor", {"label"}, [](gxUi* u) { gxUi_Label_SetFontColor(u, 1, 2, 3, 4); }},
      {"Slider_SetImage", {"slider"}, [&](gxUi* u) { gxUi_Slider_SetImage(u, &a, &b, &c); }},
      {"Slider_SetImage with one image missing", none,
       [&](gxUi* u) { gxUi_Slider_SetImage(u, &a, &b, nullptr); }},
      {"Slider_SetValue", {"slider"}, [](gxUi* u) { gxUi_Slider_SetValue(u, 0.5f); }},
      {"Slider_SetRange", {"slider"}, [](gxUi* u) { gxUi_Slider_SetRange(u, 2.0f, 3.0f); }},
      {"Slider_SetCallBack", {"slider"}, [&](gxUi* u) { gxUi_Slider_SetCallBack(u, &value); }},
      {"Slider_SetCallBackRelease",
       {"slider"},
       [&](gxUi* u) { gxUi_Slider_SetCallBackRelease(u, &value); }},
      {"Slider_SetCallBack with none", none, [](gxUi* u) { gxUi_Slider_SetCallBack(u, nullptr); }},
      {"SliderV_SetImage", vertical, [&](gxUi* u) { gxUi_SliderV_SetImage(u, &a, &b, &c); }},
      {"SliderV_SetValue", vertical, [](gxUi* u) { gxUi_SliderV_SetValue(u, 0.5f); }},
      {"SliderV_SetRange", vertical, [](gxUi* u) { gxUi_SliderV_SetRange(u, 2.0f, 3.0f); }},
      {"SliderV_SetCallBack", vertical, [&](gxUi* u) { gxUi_SliderV_SetCallBack(u, &value); }},
      {"SliderV_SetCallBackRelease", vertical,
       [&](gxUi* u) { gxUi_SliderV_SetCallBackRelease(u, &value); }},
      {"ComboBox_SetImage", {"combo box"}, [&](gxUi* u) { gxUi_ComboBox_SetImage(u, &a, &b, &c); }},
      {"ListView_AddColumn",
       {"list view"},
       [](gxUi* u) { gxUi_ListView_AddColumn(u, Column::Fixed("No", 40)); }},
  };
  using ColourSetter = void (*)(gxUi*, const Color*);
  // One table for the colour setters, which share a signature and are all expected to change
  // buttons and combo boxes alone.
  const std::pair<const char*, ColourSetter> colours[] = {
      {"Button_SetForegroundColor", gxUi_Button_SetForegroundColor},
      {"Button_SetBackgroundColor", gxUi_Button_SetBackgroundColor},
      {"Button_SetFrameColor", gxUi_Button_SetFrameColor},
      {"Button_SetForegroundSelectColor", gxUi_Button_SetForegroundSelectColor},
      {"Button_SetBackgroundSelectColor", gxUi_Button_SetBackgroundSelectColor},
      {"Button_SetFrameSelectColor", gxUi_Button_SetFrameSelectColor},
      {"Button_SetForegroundDisableColor", gxUi_Button_SetForegroundDisableColor},
      {"Button_SetBackgroundDisableColor", gxUi_Button_SetBackgroundDisableColor},
      {"Button_SetFrameDisableColor", gxUi_Button_SetFrameDisableColor},
      {"Button_SetForegroundOverColor", gxUi_Button_SetForegroundOverColor},
      {"Button_SetBackgroundOverColor", gxUi_Button_SetBackgroundOverColor},
      {"Button_SetForegroundOldOverColor", gxUi_Button_SetForegroundOldOverColor},
      {"Button_SetBackgroundOldOverColor", gxUi_Button_SetBackgroundOldOverColor},
  };
  // The function pointer is copied into the lambda because the rows run after this loop has ended;
  // colour is captured by reference and lives until the end of the test.
  for (const auto& setter : colours)
    rows.push_back({setter.first, buttons, [&, set = setter.second](gxUi* u) { set(u, &colour); }});

  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.call(nullptr);  // a null handle does nothing
    // Fresh widgets for each row, so no earlier row has already set what this one sets.
    const std::vector<Kind> kinds = OneOfEachKind(gxUi_Window_Create(screen, 300, 200, 0, 0));
    // The kinds come from one window, and the popup belongs to the combo box, so each snapshot is
    // taken just before its own call and not once for the whole set.
    for (const Kind& k : kinds) {
      ASSERT_NE(k.widget, nullptr) << k.name;
      const std::vector<unsigned char> before = Bytes(k);
      row.call(k.widget);
      const bool changed = Bytes(k) != before;
      // Works in both directions: it fails when a listed kind stays the same and when an unlisted
      // one changes. Label_SetFontColor, for example, must change the label but not the check box.
      EXPECT_EQ(changed, row.changes.count(k.name) == 1) << "on a " << k.name;
    }
  }

  // Getters of another kind, or of no widget, give empty values.
  for (const Kind& k : OneOfEachKind(gxUi_Window_Create(screen, 300, 200, 0, 0))) {
    // Check boxes and text boxes hold text too, but these two getters must not return it.
    const bool captioned = k.name == "button" || k.name == "combo box" || k.name == "label";
    EXPECT_EQ(gxUi_Button_GetCaption(k.widget).empty(), !captioned) << k.name;
    EXPECT_EQ(gxUi_Label_GetCaption(k.widget).empty(), !captioned) << k.name;
  }
  EXPECT_EQ(gxUi_Button_GetCaption(nullptr), "");
  EXPECT_EQ(gxUi_Label_GetCaption(nullptr), "");
  EXPECT_EQ(gxUi_GetPosition(nullptr), glm::ivec2(0, 0));
  // The font calls return nothing to compare; getting past them with a null font is the check.
  gxFont_SetColor(nullptr, 1, 2, 3, 4);
  gxFont_Draw(nullptr, "x", 0, 0, 10);
  gxFont_DrawIcon(nullptr, 0xE001, 0, 0, 10);
}

// Integer and float setters bring each component into 0 to 255, and NaN becomes 0. The same colour
// can end up different by route: a button given a Color pointer keeps a fraction, while the
// wrappers' Color overloads drop it.
TEST_F(Registered, ColoursStayWithinTheirScale) {
  gxUi* window = gxUi_Window_Create(screen, 300, 200, 0, 0);
  auto* w = dynamic_cast<Window*>(window);
  auto* label = dynamic_cast<Label*>(gxUi_Label_Create(window, 40, 20, 0, 0, "l", nullptr, 15));
  auto* button = dynamic_cast<Button*>(gxUi_Button_Create_Basic(window, 40, 20, 0, 0, "b"));
  ASSERT_TRUE(w && label && button);
  // Compares exactly, so a fraction that should have been cut off is noticed, and a stored NaN
  // fails because it equals nothing.
  auto same = [](const Color& c, float r, float g, float b, float a) {
    return c.r == r && c.g == g && c.b == b && c.a == a;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float huge = std::numeric_limits<float>::max();

  // 300 and 1 << 30 come down to 255, -5 goes up to 0, and 128 stays.
  gxUi_Label_SetFontColor(label, 300, -5, 128, 1 << 30);
  EXPECT_TRUE(same(label->color(), 255, 0, 128, 255));
  gxUi_Window_SetBorder(window, -1, 256, 7, 255);
  EXPECT_TRUE(same(w->borderColor, 0, 255, 7, 255));
  // Setting a border also has to switch on the window's custom style.
  EXPECT_TRUE(w->customStyle);
  gxUi_Window_SetBackgroundColor(window, 10, 20, 30, 40);
  EXPECT_TRUE(same(w->backgroundColor, 10, 20, 30, 40));
  const Color wild(nan, huge, -huge, 254.5f);
  // NaN gives 0, the largest float 255, its negative 0, and 254.5 passes through unrounded.
  gxUi_Button_SetForegroundColor(button, &wild);
  EXPECT_TRUE(same(button->foregroundColor, 0, 255, 0, 254.5f)) << "fractions within range stay";

  // The wrappers' Color overloads truncate toward zero and then act as the int ones.
  SWindow wrapped(window, 300, 200, 0, 0);
  wrapped.SetBorder(Color(254.9f, 10.5f, 0.0f, 255.0f));
  // A copy, since the next call overwrites the border colour it is compared with.
  const Color fromColour = wrapped.Ptr()->borderColor;
  wrapped.SetBorder(254, 10, 0, 255);
  EXPECT_TRUE(same(fromColour, 254, 10, 0, 255));
  EXPECT_TRUE(same(wrapped.Ptr()->borderColor, 254, 10, 0, 255));
  // -3.5 is cut to -3 and then raised to 0, 1e30 is limited to 255, and 99.99 becomes 99 where
  // rounding would give 100.
  wrapped.SetBackgroundColor(Color(nan, -3.5f, 1e30f, 99.99f));
  EXPECT_TRUE(same(wrapped.Ptr()->backgroundColor, 0, 0, 255, 99));
  SLabel wrappedLabel(window, 40, 20, 0, 0, "l", SFont(), 15);
  wrappedLabel.SetFontColor(Color(nan, 12.7f, 300.0f, -1.0f));
  EXPECT_TRUE(same(dynamic_cast<Label*>(wrappedLabel.Get())->color(), 0, 12, 255, 0));
}

TEST_F(Registered, CheckBoxWrapperSetsCaptionAndColourOfCheckBoxesOnly) {
  gxUi* window = gxUi_Window_Create(screen, 300, 200, 0, 0);
  SCheckBox box(window, 100, 20, 0, 0, "old", SFont(), 15);
  auto* c = dynamic_cast<CheckBox*>(box.Get());
  ASSERT_NE(c, nullptr);
  box.SetCaption("new");
  // The same limits hold here: 300 arrives as 255.
  box.SetFontColor(300, 1, 2, 3);
  EXPECT_EQ(c->caption(), "new");
  EXPECT_EQ(c->color().r, 255.0f);
  EXPECT_EQ(c->color().a, 3.0f);
  // A default-constructed wrapper holds no widget, and its setters must cope with that.
  SCheckBox empty;
  empty.SetCaption("x");  // nothing to change
  empty.SetFontColor(1, 2, 3, 4);
  EXPECT_EQ(empty.Get(), nullptr);
}

// Two threads have to meet at the right moment. The hook reports that it is running and waits for
// the closing flag; this thread sees the report and deletes the screen; the hook then tries to
// create a label, a font and an image while the deletion is under way.
TEST_F(Registered, CreatorsAndImageLoadsOnAScreenBeingDeletedMakeNothing) {
  // Keeps the device, and the screen it owns, alive after the registry lets go of it, so that its
  // lists can still be read below.
  std::shared_ptr<gxGLDevice> device = vec_gl_device.front();
  // armed lets the hook act once, waiting says it has started, and tried says it has finished its
  // attempts. They are atomic because two threads use them.
  std::atomic<bool> armed{false}, waiting{false}, tried{false};
  // Starts as a non-null marker that is never followed, so finding null later proves that the
  // creator ran and refused.
  gxUi* madeWhileClosing = reinterpret_cast<gxUi*>(1);
  gxFont* fontWhileClosing = reinterpret_cast<gxFont*>(1);
  gxImage* imageWhileClosing = reinterpret_cast<gxImage*>(1);
  // Counted before the screen starts; the window made further down is the one widget allowed on
  // top of this.
  const size_t registered = device->ui_list.size();
  const size_t images = device->image_list.size();
  // The render thread's update hook waits for the deletion to begin, then creates: as a panel
  // built in a hook would while a host thread deletes its screen.
  const std::function<void()> update = [&] {
    // The hook is called again and again; frames before arming, and those after the first armed
    // one, return here.
    if (!armed.exchange(false)) return;
    waiting = true;
    // The flag is read under the registry lock, which is released after each look. Holding it
    // throughout would keep the deleting thread from ever setting the flag.
    WaitUntil([&] {
      std::lock_guard<std::recursive_mutex> lock(RegistryMutex());
      return device->closing;
    });
    madeWhileClosing = gxUi_Label_Create(screen, 10, 10, 0, 0, "late", nullptr, 15);
    fontWhileClosing = gxFont_Create(screen, 0);
    // A missing file still makes an (empty) image on an open screen.
    imageWhileClosing = gxImage_Load_Image(screen, "missing.png");
    tried = true;
  };
  // Set before the render thread starts, and update stays in scope until after the deletion,
  // because the hook uses this test's locals.
  gxGL_SetCallBack_GlUpdate(screen, &update);
  ASSERT_TRUE(StartHeadless(*screen, 200, 100));
  // Made before arming, while the screen still accepts widgets.
  gxUi* window = gxUi_Window_Create(screen, 100, 100, 0, 0);
  ASSERT_NE(window, nullptr);

  armed = true;
  // Without this wait the deletion could be over before the hook had run, and nothing would be
  // tested.
  ASSERT_TRUE(WaitUntil([&] { return waiting.load(); }));
  // The deletion is given a copy, so that screen keeps the old address for the lookups at the end.
  gxGL* handle = screen;
  gxGL_Delete(&handle);
  // Also shows that the deletion waited for the hook to return; the three plain pointers are read
  // after this point for that reason.
  ASSERT_TRUE(tried);
  EXPECT_EQ(madeWhileClosing, nullptr);
  EXPECT_EQ(fontWhileClosing, nullptr);
  EXPECT_EQ(imageWhileClosing, nullptr) << "its device would free it as the call returns";
  EXPECT_EQ(device->image_list.size(), images);
  EXPECT_EQ(device->ui_list.size(), registered + 1) << "only the window";
  // Still following the screen here depends on the device reference held above.
  EXPECT_EQ(screen->children.size(), 1u);

  // Once deleted, the screen and its widgets are keys that find nothing (the pointers are not
  // followed: the sanitizer build would see it).
  device.reset();
  EXPECT_EQ(gxUi_Window_Create(screen, 10, 10, 0, 0), nullptr);
  EXPECT_EQ(gxUi_Button_Create_Basic(window, 10, 10, 0, 0, "x"), nullptr);
  EXPECT_EQ(gxFont_Create(screen, 0), nullptr);
  // Leaves the fixture with no pointer to a deleted screen.
  screen = nullptr;
}

// Each factory fills in just the number its kind uses: a width for fixed, a share for percentage,
// neither for stretch. A default column is a fixed one of width 0.
TEST(ListColumns, FactoriesSetKindWidthAndShare) {
  struct Case {
    const char* what;
    Column column;
    int kind, width;
    double share;
  };
  const Case cases[] = {
      {"fixed", Column::Fixed("No", 40), 0, 40, 0.0},
      {"percentage", Column::Percentage("Name", 0.3), 1, 0, 0.3},
      {"stretch", Column::Stretch("Memo"), 2, 0, 0.0},
      {"default", Column(), 0, 0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.column.kind, c.kind);
    EXPECT_EQ(c.column.width, c.width);
    EXPECT_EQ(c.column.share, c.share);
  }
  Column moved = Column::Fixed("a heading too long for the short-string buffer", 1);
  // The long name lives on the heap, so the move has to hand over that buffer rather than copy
  // characters held inside the object.
  Column target = std::move(moved);
  EXPECT_EQ(target.name, "a heading too long for the short-string buffer");
}

TEST_F(Registered, ListViewKeepsColumnsAndRowsAndPutsScrollBarsInItsParent) {
  gxUi* window = gxUi_Window_Create(screen, 400, 300, 0, 0);
  SListView list(window, 300, 80, 10, 40, SFont(), 15);
  auto* view = dynamic_cast<ListView*>(list.Get());
  ASSERT_NE(view, nullptr);
  list.AddColumn(Column::Fixed("No", 40));
  list.AddColumn(Column::Percentage("Name", 0.3));
  list.AddColumn(Column::Stretch("Memo"));
  ASSERT_EQ(view->columns().size(), 3u);
  EXPECT_EQ(view->columns()[1].name, "Name");
  EXPECT_EQ(view->columns()[2].kind, 2);

  // The list keeps cells without looking into them here, so an int can play the part; the deleter
  // casts back so that the memory is freed as the type it was allocated as.
  auto cell = std::shared_ptr<Cell>(reinterpret_cast<Cell*>(new int(5)),
                                    [](Cell* p) { delete reinterpret_cast<int*>(p); });
  view->addRow({cell, cell});
  EXPECT_EQ(view->rows().at(0).at(1), cell) << "rows share their cells";
  // One reference is held by the local and one by each of the row's two places; the temporary row
  // passed to addRow is gone by now.
  EXPECT_EQ(cell.use_count(), 3);

  // Each call adds a 15-wide bar at the list's width - 15 in the parent's frame, range (4, 8),
  // value 4, owned like any widget made on the window.
  for (int call = 1; call <= 2; ++call) {
    SCOPED_TRACE(call);
    list.SetItemHeight(99.0f);
    // The list itself is the first child, followed by one bar for each call so far.
    ASSERT_EQ(window->children.size(), 1u + call);
    auto* bar = dynamic_cast<VScrollBar*>(window->children.back());
    ASSERT_NE(bar, nullptr);
    // The bar takes the list's height of 80; the item height of 99 has no part in it.
    EXPECT_EQ(bar->size, glm::ivec2(15, 80));
    // x is 300 - 15. The list's own position of 10, 40 is not added, although the bar lies in the
    // window's frame.
    EXPECT_EQ(bar->position, glm::ivec2(285, 0));
    EXPECT_EQ(bar->range(), std::make_pair(4.0f, 8.0f));
    EXPECT_EQ(bar->value(), 4.0f);
    // The bar has its own text size and does not take over the list's 15.
    EXPECT_EQ(bar->textFontSize, 24);
    EXPECT_TRUE(InRegistry(bar));
    EXPECT_EQ(OwnerOf(bar), window);
  }

  // Presses stay with the list (its children are not offered them); drags are taken while it
  // is enabled and change nothing.
  Widget child(view);
  child.size = glm::ivec2(300, 80);
  EXPECT_FALSE(view->mouseButtonEvent(glm::ivec2(20, 50), 0, true, 0));
  EXPECT_FALSE(child.focused);
  EXPECT_TRUE(view->mouseDragEvent(glm::ivec2(20, 50), glm::ivec2(1, 1), 1, 0));
  view->enabled = false;
  EXPECT_FALSE(view->mouseDragEvent(glm::ivec2(20, 50), glm::ivec2(1, 1), 1, 0));
  // The child is on the stack and is destroyed before the list, so the list must not go on holding
  // a pointer to it.
  view->children.clear();

  // A list without a parent adds no bar.
  ListView orphan(nullptr);
  orphan.setItemHeight(10);
  EXPECT_EQ(orphan.font(), nullptr);
  EXPECT_EQ(orphan.itemFontSize(), 20.0);
  // Three empty images must be accepted without harm.
  list.SetImage(SImage(), SImage(), SImage());
}

// The base position and size are written by the wrapper's creating constructor and not by Create,
// so a wrapper filled later has zeros there even though its widget was given the same bounds.
TEST_F(Registered, WrappersRecordBaseBoundsOnlyWhenTheirConstructorCreates) {
  gxUi* window = gxUi_Window_Create(screen, 400, 300, 0, 0);
  SLabel made(window, 100, 30, 10, 20, "l", SFont(), 15);
  ASSERT_NE(made.Get(), nullptr);
  EXPECT_EQ(made.Get()->basePosition, glm::ivec2(10, 20));
  EXPECT_EQ(made.Get()->baseSize, glm::ivec2(100, 30));
  SLabel filled;
  EXPECT_EQ(filled.Get(), nullptr);
  ASSERT_NE(filled.Create(window, 100, 30, 10, 20, "l", SFont(), 15), nullptr);
  EXPECT_EQ(filled.Get()->basePosition, glm::ivec2(0, 0));
  EXPECT_EQ(filled.Get()->baseSize, glm::ivec2(0, 0));
  // In this overload the size comes before the position.
  SButton sized(window, glm::ivec2(60, 25), glm::ivec2(7, 8), "b");
  EXPECT_EQ(sized.Get()->basePosition, glm::ivec2(7, 8));
  EXPECT_EQ(sized.Get()->baseSize, glm::ivec2(60, 25));

  // A refused creation leaves the wrapper empty; every operation then does nothing.
  SButton refused(sized.Get(), 10, 10, 0, 0, "inside a button");
  EXPECT_EQ(refused.Get(), nullptr);
  refused.SetCaption("x");
  EXPECT_EQ(refused.GetCaption(), "");
  EXPECT_EQ(refused.GetPosition(), glm::ivec2(0, 0));
  // Both ways of making a popup, constructor and Create, meet the same refusal for a window as
  // parent.
  SPopup popup(window, 10, 10, 0, 0);
  EXPECT_EQ(popup.Get(), nullptr);
  EXPECT_EQ(popup.Create(window, 10, 10, 0, 0), nullptr);
  popup.SetVisible(false);
  popup.SetPosition(SPopupPosition_Absolute, 1, 1);
  EXPECT_EQ(popup.GetPosition(), glm::ivec2(0, 0));
  // A null screen leaves the font and image wrappers empty instead of failing.
  SFont noFont(nullptr, FONT_NanumGothic);
  SImage noImage(nullptr, "Common/Images/white.png");
  EXPECT_EQ(noFont.Get(), nullptr);
  EXPECT_EQ(noImage.Get(), nullptr);

  // A copy names the same widget.
  SWindow first(window, 50, 50, 0, 0);
  // Copying makes no second widget, so hiding through the copy is seen through the first wrapper.
  SWindow copy = first;
  copy.SetVisible(false);
  EXPECT_FALSE(first.Get()->visible);

  // One empty image leaves all three; a disabled button keeps its callback.
  SButton button(window, 40, 20, 0, 0, "b");
  button.SetImage(SImage(), SImage(), SImage());
  EXPECT_EQ(button.Get()->image, nullptr);
  int clicks = 0;
  button.SetCallBack([&] { ++clicks; });
  button.Get()->enabled = false;
  // Ignored while the button is disabled: the callback set earlier stays, so the count below is 1
  // and not 100.
  button.SetCallBack([&] { clicks += 100; });
  // Called directly, so the check doesn't depend on a disabled button taking a press.
  button.Ptr()->callback();
  EXPECT_EQ(clicks, 1);
}

}  // namespace
