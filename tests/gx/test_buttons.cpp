// Buttons, popup buttons and combo boxes on a shown screen, pressed with real pointer input.
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "button.h"
#include "combo_box.h"
#include "gx_gl_api.h"
#include "popup_button.h"
#include "widget_screen.h"
#include "window.h"

namespace {

const Rgb kBlack{0, 0, 0};
const Rgb kRed{255, 0, 0};
const Rgb kGreen{0, 255, 0};
const Rgb kBlue{0, 0, 255};

// Writes the click and change callbacks of a button into one log: "click", "+", "-".
void Record(Button* b, const std::string& name, std::vector<std::string>* log) {
  b->setCallback([=] { log->push_back(name.empty() ? "click" : name + " click"); });
  b->setChangeCallback([=](bool on) { log->push_back(name + (on ? "+" : "-")); });
}

using ButtonTest = WidgetScreen;

TEST_F(ButtonTest, PressesAndReleasesFollowTheFlags) {
  const glm::ivec2 in(100, 70), out(300, 250);
  struct Case {
    const char* what;
    int flags;
    std::vector<std::pair<glm::ivec2, glm::ivec2>> clicks;  // press point, release point
    bool pushedAfter;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"normal, released inside", Button::ButtonNormal, {{in, in}}, false, {"+", "click", "-"}},
      {"normal, released outside: no click, released all the same",
       Button::ButtonNormal,
       {{in, out}},
       false,
       {"+", "-"}},
      {"toggle: the second press releases it and its release does not click",
       Button::ButtonToggle,
       {{in, in}, {in, in}},
       false,
       {"+", "click", "-"}},
      {"toggle released outside stays pushed", Button::ButtonToggle, {{in, out}}, true, {"+"}},
      {"normal and toggle: every press pushes and every release inside clicks",
       Button::ButtonNormal | Button::ButtonToggle,
       {{in, in}, {in, in}},
       false,
       {"+", "click", "-", "+", "click", "-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> log;
    Button* b = Make<Button>(Screen(), "", nullptr);
    {
      auto lock = Host().LockUi();
      b->position = glm::ivec2(50, 50);
      b->size = glm::ivec2(100, 40);
      b->setFlags(c.flags);
      Record(b, "", &log);
    }
    for (const auto& click : c.clicks) {
      Press(click.first.x, click.first.y);
      Release(click.second.x, click.second.y);
    }
    auto lock = Host().LockUi();
    EXPECT_EQ(b->pushed, c.pushedAfter);
    EXPECT_EQ(log, c.log);
    b->visible = false;
  }
}

TEST_F(ButtonTest, RadioButtonsReleaseTheirSiblingsOrOnlyTheirGroup) {
  std::vector<std::string> log;
  Window* row = Make<Window>(Screen(), "", 0);
  std::vector<Button*> radio;
  {
    auto lock = Host().LockUi();
    row->size = glm::ivec2(400, 60);
    for (int i = 0; i < 4; ++i) {
      Button* b = Make<Button>(row, "", nullptr);
      b->position = glm::ivec2(10 + 95 * i, 10);
      b->size = glm::ivec2(80, 40);
      b->setFlags(Button::ButtonRadio);
      Record(b, std::string(1, static_cast<char>('a' + i)), &log);
      radio.push_back(b);
    }
    radio[3]->setButtonGroup({radio[0], radio[3]});  // d answers to a alone
  }
  struct Step {
    int press;
    const char* pushedAfter;  // the pushed buttons, a to d
    std::vector<std::string> log;
  };
  const Step steps[] = {
      {0, "a", {"a+", "a click"}},
      {1, "b", {"a-", "b+", "b click"}},
      {1, "b", {"b click"}},  // pressed again: stays pushed, no change
      {2, "c", {"b-", "c+", "c click"}},
      {3, "cd", {"d+", "d click"}},  // c is outside d's group
      {0, "a", {"c-", "d-", "a+", "a click"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string("press ") + static_cast<char>('a' + s.press));
    log.clear();
    Click(50 + 95 * s.press, 30);
    auto lock = Host().LockUi();
    std::string pushed;
    for (int i = 0; i < 4; ++i)
      if (radio[i]->pushed) pushed += static_cast<char>('a' + i);
    EXPECT_EQ(pushed, s.pushedAfter);
    EXPECT_EQ(log, s.log);
  }
}

TEST_F(ButtonTest, PopupButtonsShowOnePopupAtATime) {
  PopupButton* p[2];
  {
    auto lock = Host().LockUi();
    for (int i = 0; i < 2; ++i) {
      p[i] = Make<PopupButton>(Screen(), "", nullptr);
      p[i]->position = glm::ivec2(20 + 200 * i, 250);
      p[i]->size = glm::ivec2(100, 30);
      Popup* popup = p[i]->popup();
      popup->absolutePosition = glm::ivec2(20 + 200 * i, 50);
      popup->size = glm::ivec2(100, 100);
      Make<FillWidget>(popup, glm::ivec2(0, 0), glm::ivec2(100, 100), Color(255, 0, 0, 255));
      EXPECT_FALSE(popup->visible);
      // Right after its button among the children: drawn above it, offered events first.
      auto& c = Screen()->children;
      EXPECT_EQ(std::find(c.begin(), c.end(), popup) - std::find(c.begin(), c.end(), p[i]), 1);
    }
  }
  struct Step {
    int press;
    Rgb first, second;  // each popup's middle
  };
  const Step steps[] = {{0, kRed, kBlack}, {1, kBlack, kRed}, {1, kBlack, kBlack}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.press);
    Click(70 + 200 * s.press, 265);
    Capture();
    EXPECT_EQ(At(70, 100), s.first);
    EXPECT_EQ(At(270, 100), s.second);
  }
}

TEST_F(ButtonTest, CaptionAndIconReachThePixels) {
  gxFont* text = Font(FONT_NanumGothic);
  gxFont* icons = Font(FONT_IconEntypo);
  ASSERT_TRUE(text && icons);
  gxImage failed;  // a load that failed: no pixels
  struct Case {
    const char* what;
    std::string caption;
    gxFont* textFont;
    gxFont* iconFont;
    int icon;
    gxImage* image;
    bool inked;
  };
  const Case cases[] = {
      {"caption", "OK", text, nullptr, 0, nullptr, true},
      {"Hangul caption in CP949", "\xc8\xae\xc0\xce", text, nullptr, 0, nullptr, true},
      {"icon at the size it starts with", "", nullptr, icons, '+', nullptr, true},
      {"empty caption", "", text, nullptr, 0, nullptr, false},
      {"caption without a font", "OK", nullptr, nullptr, 0, nullptr, false},
      {"icon 0 is no icon", "", nullptr, icons, 0, nullptr, false},
      {"failed state image", "", nullptr, nullptr, 0, &failed, false},
  };
  Button* last = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      auto lock = Host().LockUi();
      if (last) last->visible = false;
      last = Make<Button>(Screen(), c.caption, c.textFont, c.iconFont);
      last->position = glm::ivec2(50, 50);
      last->size = glm::ivec2(200, 40);
      last->setIcon(c.icon);
      last->image = c.image;
    }
    Capture();
    const Ink ink = InkIn(40, 40, 220, 60);
    if (!c.inked) {
      EXPECT_EQ(ink.count, 0);
      continue;
    }
    EXPECT_GT(ink.count, 10);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 150.0, 4.0) << "centred on the button";
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 70.0, 5.0);
  }

  // Pushed, an icon and a caption both sink one pixel right and down.
  {
    auto lock = Host().LockUi();
    last->visible = false;
    last = Make<Button>(Screen(), "OK", text, icons);
    last->position = glm::ivec2(50, 50);
    last->size = glm::ivec2(200, 40);
    last->setIcon('+');
  }
  Capture();
  const Ink up = InkIn(40, 40, 220, 60);
  last->setPushed(true);
  Capture();
  const Ink down = InkIn(40, 40, 220, 60);
  EXPECT_EQ(down.count, up.count);
  EXPECT_EQ(down.left, up.left + 1);
  EXPECT_EQ(down.right, up.right + 1);
  EXPECT_EQ(down.top, up.top + 1);
  EXPECT_EQ(down.bottom, up.bottom + 1);
}

// The six arrangements of icon and caption, read from the pixels: a 200 x 40 button with caption
// size 15 (the icon taken as 15 wide) puts each where the arrangement's centres say. Where each
// glyph's ink lies around its centre is measured first from the icon and the caption drawn alone.
TEST_F(ButtonTest, IconArrangementsPlaceIconAndCaptionAtTheirCentres) {
  gxFont* text = Font(FONT_NanumGothic);
  gxFont* icons = Font(FONT_IconEntypo);
  ASSERT_TRUE(text && icons);
  const std::string caption = "Menu";
  float tw = 0;
  ASSERT_TRUE(task_->Run([&] {
    float bounds[4];
    tw = text->TextBounds(0, 0, caption.c_str(), nullptr, bounds);
  }));
  ASSERT_GT(tw, 20.0f);
  constexpr float X = 50, Y = 100, W = 200, H = 40, f = 15;
  const float cx = X + W / 2, cy = Y + H / 2, gap = 0.15f * H;

  Button* shown = nullptr;
  auto draw = [&](const std::string& c, int icon, int arrangement) {
    {
      auto lock = Host().LockUi();
      if (shown) shown->visible = false;
      shown = Make<Button>(Screen(), c, text, icons);
      shown->position = glm::ivec2(X, Y);
      shown->size = glm::ivec2(W, H);
      shown->setIcon(icon);
      shown->setIconPosition(static_cast<Button::IconPosition>(arrangement));
    }
    Capture();
  };
  // The ink of a glyph drawn centred on (cx, cy), as offsets from that centre.
  struct Offsets {
    float left, right, top, bottom;
    int count;
  };
  auto alone = [&](const std::string& c, int icon) {
    draw(c, icon, 1);
    const Ink ink = InkIn(0, 0, kWidth, kHeight);
    return Offsets{ink.left - cx, ink.right - cx, ink.top - cy, ink.bottom - cy, ink.count};
  };
  const Offsets iconInk = alone("", '+');
  const Offsets captionInk = alone(caption, 0);
  ASSERT_GT(iconInk.count, 10);
  ASSERT_GT(captionInk.count, 30);

  struct Centre {
    float x, y;
  };
  const float ix1 = X + (W - (gap + f + tw)) / 2 + f / 2;
  const float tx2 = X + (W - (tw + gap + f)) / 2 + tw / 2;
  const float iy4 = Y + (H - 3.5f * f) / 2 + f;
  const float ty5 = Y + (H - 3.5f * f) / 2 + f / 2;
  const struct {
    int arrangement;
    Centre icon, caption;
  } rows[] = {
      {0, {X + 8 + f / 2, cy}, {cx + f / 2, cy}},
      {1, {ix1, cy}, {ix1 + f / 2 + gap + tw / 2, cy}},
      {2, {tx2 + tw / 2 + gap + f / 2, cy}, {tx2, cy}},
      {3, {X + W - 8 - f / 2, cy}, {cx - f / 2, cy}},
      {4, {cx, iy4}, {cx, iy4 + 2 * f}},
      {5, {cx, ty5 + 2 * f}, {cx, ty5}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "arrangement " << row.arrangement);
    draw(caption, '+', row.arrangement);
    // Each glyph's ink, looked for where its centre puts it (two pixels to spare), must lie
    // there whole; nothing else is inked.
    int found = 0;
    for (const auto& [what, at, o] :
         {std::tuple{"icon", row.icon, iconInk}, std::tuple{"caption", row.caption, captionInk}}) {
      const int left = static_cast<int>(std::floor(at.x + o.left)) - 2;
      const int top = static_cast<int>(std::floor(at.y + o.top)) - 2;
      const Ink ink = InkIn(left, top, static_cast<int>(o.right - o.left) + 6,
                            static_cast<int>(o.bottom - o.top) + 6);
      EXPECT_NEAR(ink.count, o.count, o.count / 5) << what;
      EXPECT_NEAR((ink.left + ink.right) / 2.0, at.x + (o.left + o.right) / 2, 1.5) << what;
      EXPECT_NEAR((ink.top + ink.bottom) / 2.0, at.y + (o.top + o.bottom) / 2, 1.5) << what;
      found += ink.count;
    }
    EXPECT_EQ(InkIn(0, 0, kWidth, kHeight).count, found) << "ink outside both places";
  }
}

// The box at (10, 200), 120 x 30, with three items; normal image red, over green, pushed blue.
class ComboTest : public WidgetScreen {
 protected:
  void SetUp() override {
    WidgetScreen::SetUp();
    if (HasFatalFailure()) return;
    auto lock = Host().LockUi();
    combo = Make<ComboBox>(Screen(), nullptr);
    combo->position = glm::ivec2(10, 200);
    combo->size = glm::ivec2(120, 30);
    combo->setItems({"Alpha", "Beta", "Gamma"}, {"A", "B", "C"});
    combo->image = red.get();
    combo->overImage = green.get();
    combo->pushedImage = blue.get();
    combo->SetImage();
  }
  // Screen y of the middle of item i's row.
  static int ItemY(int i) { return 80 + (3 - i) * 30 + 15; }

  std::unique_ptr<gxImage> red = SolidImage(255, 0, 0), green = SolidImage(0, 255, 0),
                           blue = SolidImage(0, 0, 255);
  ComboBox* combo = nullptr;
};

TEST_F(ComboTest, SelectsThroughItsPopupOpenedAboveTheBox) {
  {
    auto lock = Host().LockUi();
    EXPECT_EQ(combo->getSelectedIndex(), 0);
    EXPECT_EQ(combo->caption(), "A");
    EXPECT_EQ(combo->popup()->size, glm::ivec2(120, 120));
    ASSERT_EQ(combo->itemButtons().size(), 3u);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(combo->itemButtons()[i]->position, glm::ivec2(0, 90 - 30 * i)) << i;
    EXPECT_TRUE(combo->itemButtons()[0]->pushed);
  }
  std::vector<int> picked;
  combo->setCallback([&](int i) { picked.push_back(i); });

  Click(70, 215);  // opens the popup
  Capture();
  EXPECT_EQ(At(70, ItemY(0)), kBlue) << "the selected item is pushed";
  EXPECT_EQ(At(70, ItemY(1)), kRed);
  EXPECT_EQ(At(70, ItemY(2)), kRed);
  EXPECT_EQ(At(70, 95), kBlack) << "the top row stays empty";
  EXPECT_EQ(At(5, 5), kBlack) << "nothing at the corner of the screen";
  EXPECT_EQ(At(70, 215), kBlue) << "the box is pushed while open";

  Click(70, ItemY(2));
  EXPECT_EQ(picked, std::vector<int>{2});
  Capture();
  EXPECT_EQ(At(70, ItemY(2)), kBlack) << "the popup closes";
  {
    auto lock = Host().LockUi();
    EXPECT_EQ(combo->getSelectedIndex(), 2);
    EXPECT_EQ(combo->caption(), "C");
    EXPECT_FALSE(combo->pushed);
  }

  Click(70, 215);
  MoveTo(200, 10);  // away from the items, so none shows its hover image
  Capture();
  EXPECT_EQ(At(70, ItemY(0)), kRed);
  EXPECT_EQ(At(70, ItemY(2)), kBlue);
}

TEST_F(ComboTest, SetItemsFromAnItemsCallbackReplacesTheButtonsSafely) {
  std::vector<Button*> old;
  size_t owned = 0;
  {
    auto lock = Host().LockUi();
    old = combo->itemButtons();
    owned = Device().ui_list.size();
  }
  // Twice: the second call frees at once the buttons the first one made.
  combo->setCallback([&](int) {
    combo->setItems({"One", "Two"});
    combo->setItems({"Uno", "Dos"}, {"1", "2"});
    combo->SetImage();
  });
  Click(70, 215);
  Capture();  // the popup shows from the next frame on
  Click(70, ItemY(1));
  {
    auto lock = Host().LockUi();
    ASSERT_EQ(combo->itemButtons().size(), 2u);
    EXPECT_EQ(combo->popup()->children.size(), 2u);
    for (Button* b : old) {
      const auto& path = Screen()->FocusPath();
      EXPECT_EQ(std::find(path.begin(), path.end(), b), path.end()) << "no old item keeps focus";
      EXPECT_NE(Screen()->DragWidget(), b);
    }
    EXPECT_EQ(combo->getSelectedIndex(), 1);
    EXPECT_EQ(combo->caption(), "2");
  }
  Capture();  // the box's draw frees the button whose callback ran
  {
    auto lock = Host().LockUi();
    EXPECT_EQ(Device().ui_list.size(), owned - 3 + 2);
    combo->setCallback([&](int i) { EXPECT_EQ(i, 0); });
  }
  // The new buttons answer: two items, so the popup is 90 high at y 110.
  Click(70, 215);
  Capture();
  EXPECT_EQ(At(70, 110 + 60 + 15), kRed);
  EXPECT_EQ(At(70, 110 + 30 + 15), kBlue) << "item 1 stays selected";
  Click(70, 110 + 60 + 15);
  auto lock = Host().LockUi();
  EXPECT_EQ(combo->getSelectedIndex(), 0);
  EXPECT_EQ(combo->caption(), "1");
}

// Emptied from an item's own callback: the pressed item is freed only after its event, at the
// next draw. Every child of the popup goes, the box's and others; one that neither the box nor
// the screen's device holds stays its maker's.
TEST_F(ComboTest, AnEmptyListEmptiesTheBoxAndItsWholePopup) {
  auto stranger = std::make_unique<Widget>();
  std::weak_ptr<Widget> adopted;
  size_t owned = 0;
  {
    auto lock = Host().LockUi();
    auto extra = std::make_shared<Button>(combo->popup(), "extra", nullptr);
    ASSERT_TRUE(AdoptUi(combo, extra));
    adopted = extra;
    stranger->parent = combo->popup();
    combo->popup()->children.push_back(stranger.get());
    owned = Device().ui_list.size();
    combo->setCallback([&](int) { combo->setItems({}); });
  }
  Click(70, 215);
  Capture();
  Click(70, ItemY(1));
  {
    auto lock = Host().LockUi();
    EXPECT_TRUE(combo->items.empty());
    EXPECT_TRUE(combo->shortItems.empty());
    EXPECT_EQ(combo->caption(), "");
    EXPECT_EQ(combo->getSelectedIndex(), -1);
    EXPECT_TRUE(combo->itemButtons().empty());
    EXPECT_TRUE(combo->popup()->children.empty());
    EXPECT_EQ(combo->popup()->size, glm::ivec2(120, 30)) << "the empty top row alone";
    EXPECT_EQ(combo->popup()->position, glm::ivec2(10, 170));
    EXPECT_EQ(stranger->parent, nullptr);
    EXPECT_EQ(Device().ui_list.size(), owned - 4) << "three items and the extra button";
  }
  Capture();  // the box's draw frees the pressed item and the extra button
  EXPECT_TRUE(adopted.expired());

  Click(70, 215);  // the emptied popup opens with nothing in it
  Capture();
  EXPECT_EQ(At(70, 215), kBlue) << "the box is pushed while open";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(At(70, ItemY(i)), kBlack) << "no row of item " << i;
  {
    auto lock = Host().LockUi();
    combo->setItems({"again"});
    EXPECT_EQ(combo->caption(), "again");
    EXPECT_EQ(combo->itemButtons().size(), 1u);
  }
}

TEST(ComboBox, OutOfRangeSelectionsChangeNothing) {
  Widget parent;  // a tree without a screen: the box keeps its popup and items itself
  ComboBox fresh(&parent, nullptr);
  EXPECT_EQ(fresh.getSelectedIndex(), -1);
  fresh.setSelectedIndex(0);
  EXPECT_EQ(fresh.getSelectedIndex(), -1);
  EXPECT_EQ(fresh.caption(), "");

  ComboBox combo(&parent, nullptr);
  combo.size = glm::ivec2(100, 20);
  combo.setItems({"zero", "one", "two"}, {"0"});  // missing short items show the item
  combo.setSelectedIndex(2);
  ASSERT_EQ(combo.caption(), "two");
  struct Case {
    const char* what;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"negative index", [&] { combo.setSelectedIndex(-1); }},
      {"index past the end", [&] { combo.setSelectedIndex(3); }},
      {"a stale item index", [&] { combo.onItemSelected(7); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.act();
    EXPECT_EQ(combo.getSelectedIndex(), 2);
    EXPECT_EQ(combo.caption(), "two");
    EXPECT_EQ(combo.items.size(), 3u);
    ASSERT_EQ(combo.itemButtons().size(), 3u);
    EXPECT_TRUE(combo.itemButtons()[2]->pushed);
    EXPECT_FALSE(combo.itemButtons()[0]->pushed);
  }
  combo.setSelectedIndex(0);
  EXPECT_EQ(combo.caption(), "0");
  combo.setItems(combo.shortItems, combo.items);  // its own lists, swapped
  EXPECT_EQ(combo.items, (std::vector<std::string>{"0", "one", "two"}));
  EXPECT_EQ(combo.caption(), "zero");
}

TEST(ComboBox, PopupsAndItemsGoWithTheirScreenTenTimesOver) {
  for (int cycle = 0; cycle < 10; ++cycle) {
    SCOPED_TRACE(cycle);
    gxGL* screen = gxGL_NewInstance();
    std::vector<std::weak_ptr<Widget>> made;
    {
      std::lock_guard<std::recursive_mutex> registry(RegistryMutex());
      gxGLDevice& device = *vec_gl_device.back();
      auto window = std::make_shared<Window>(screen, "", 0);
      device.ui_list.push_back(window);
      auto combo = std::make_shared<ComboBox>(window.get(), nullptr);
      combo->size = glm::ivec2(100, 20);
      combo->setItems({"a", "b", "c"});
      device.ui_list.push_back(combo);
      combo->setItems({"d", "e"});  // the first three are freed at once
      device.ui_list.push_back(std::make_shared<PopupButton>(window.get(), "", nullptr));
      // popup of the box, its two items, the popup button's popup, and the three above
      EXPECT_EQ(device.ui_list.size(), 7u);
      for (const auto& w : device.ui_list) made.push_back(w);
    }
    gxGL_Delete(&screen);
    for (const auto& w : made) EXPECT_TRUE(w.expired());
  }
  EXPECT_TRUE(vec_gl_device.empty());
}

}  // namespace
