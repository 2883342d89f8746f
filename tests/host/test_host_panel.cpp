// A host program on the toolkit's public face alone: it opens a screen on a window of its own,
// builds one panel of every widget kind through the flat functions and another through the
// wrappers inside the init hook, then clicks, types and reads the window's pixels back from the
// X server. Deleting the screen must leave nothing behind (the sanitizer build's leak check).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "gx_functions.h"
#include "gx_wrappers.h"
#include "host_window.h"
#include "image_files.h"
#include "private_display.h"
#include "win32.h"
#include "x_side.h"

namespace {

using host_test::HostWindow;
using host_test::Near;
using host_test::WaitUntil;

// Where each panel puts its widgets, in window pixels (design units: the screen does not scale).
constexpr int kPanelW = 300, kPanelH = 300;
struct Spot {
  int x, y, w, h;
  int cx() const { return x + w / 2; }
  int cy() const { return y + h / 2; }
};
constexpr Spot kLabel{10, 10, 200, 40};
constexpr Spot kPicture{220, 10, 60, 40};  // a window showing the 3 x 2 test picture
constexpr Spot kButton{10, 60, 120, 40};
constexpr Spot kCombo{160, 60, 120, 30};
constexpr Spot kText{10, 110, 200, 36};
constexpr Spot kCheck{10, 160, 150, 24};
constexpr Spot kSlider{10, 200, 200, 20};
constexpr Spot kSliderV{260, 110, 20, 120};
constexpr Spot kList{10, 230, 200, 60};
constexpr Spot kBare{0, kPanelH + 10, 480, 30};  // widgets without fonts, below the panels
// Drawn by the host's draw hook through SImage and SFont, beside the widgets without fonts.
constexpr Spot kHookPicture{500, kPanelH + 10, 30, 20};
constexpr Spot kHookText{540, kPanelH + 5, 90, 40};

// The widgets of one panel, as the host keeps them.
struct Panel {
  int left = 0;  // the panel window's x on the screen
  gxUi *window = nullptr, *label = nullptr, *picture = nullptr, *button = nullptr, *combo = nullptr,
       *text = nullptr, *check = nullptr, *slider = nullptr, *sliderV = nullptr, *list = nullptr,
       *scrollBar = nullptr;
  gxUi* refusedChild = reinterpret_cast<gxUi*>(1);  // a child asked of a widget in a window
  std::atomic<int> clicks{0};
  std::function<void()> onClick = [this] { ++clicks; };

  std::vector<gxUi*> All() const {
    return {window, label, picture, button, combo, text, check, slider, sliderV, list};
  }
};

const std::vector<std::string> kItems = {"first", "second"};

class PanelHost : public SOpenGl {
 public:
  ~PanelHost() override { Delete_GL(); }

  void GlInit() override {
    gxGL* screen = Get();
    image = gxImage_Load_Image(screen, picturePath);
    font = gxFont_Create(screen, FONT_NanumGothic);
    BuildFlat(screen);
    BuildWrapped();
    // The fonts' colours keep the low byte of each component.
    hookFont.Create(this, FONT_NanumGothic);
    hookFont.SetColor(300, 0, 0, 255);
    colourOf300 = hookFont.Get() ? hookFont.Get()->color : 0;
    gxFont_SetColor(font, 266, 0, 0, 255);
    colourOf266 = font ? font->color : 0;
    hookFont.SetColor(255, 255, 255, 255);
    hookImage.Load(this, picturePath);
    built = true;
  }
  void GlUpdate() override {}
  void GlDraw() override {
    host_test::ClearAndProjectFromTheTopLeft(GetWindowSize());
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    hookImage.Draw(kHookPicture.x, -kHookPicture.y, kHookPicture.w, kHookPicture.h);
    hookFont.Draw("Hook", static_cast<float>(kHookText.cx()), static_cast<float>(-kHookText.cy()),
                  20.0f);
    glDisable(GL_BLEND);
    ++draws;
  }
  void OnGlKeyEvent(KeyEvent, int, int, int) override {}

  void BuildFlat(gxGL* screen) {
    Panel& p = flat;
    p.left = 0;
    p.window = gxUi_Window_Create(gxGL_GetParent(screen), kPanelW, kPanelH, p.left, 0);
    gxUi_Window_SetBackgroundColor(p.window, 40, 40, 40, 255);
    p.label =
        gxUi_Label_Create(p.window, kLabel.w, kLabel.h, kLabel.x, kLabel.y, "Caption", font, 24);
    gxUi_Label_SetFontColor(p.label, 255, 255, 255, 255);
    p.picture = gxUi_Window_Create(p.window, kPicture.w, kPicture.h, kPicture.x, kPicture.y);
    gxUi_Window_SetImage(p.picture, image);
    p.button =
        gxUi_Button_Create(p.window, kButton.w, kButton.h, kButton.x, kButton.y, "OK", font, 18);
    gxUi_Button_SetCallBack(p.button, &p.onClick);
    p.combo =
        gxUi_ComboBox_Create(p.window, kCombo.w, kCombo.h, kCombo.x, kCombo.y, &kItems, font, 16);
    p.text = gxUi_Textbox_Create(p.window, kText.w, kText.h, kText.x, kText.y, "", font, 20);
    p.check =
        gxUi_CheckBox_Create(p.window, kCheck.w, kCheck.h, kCheck.x, kCheck.y, "Check", font, 16);
    p.slider = gxUi_Slider_Create(p.window, kSlider.w, kSlider.h, kSlider.x, kSlider.y, font, 15);
    gxUi_Slider_SetRange(p.slider, 0.0f, 10.0f);
    p.sliderV =
        gxUi_SliderV_Create(p.window, kSliderV.w, kSliderV.h, kSliderV.x, kSliderV.y, font, 15);
    p.list = gxUi_ListView_Create(p.window, kList.w, kList.h, kList.x, kList.y, font, 15);
    gxUi_ListView_AddColumn(p.list, Column::Fixed("No", 40));
    p.refusedChild = gxUi_Label_Create(p.button, 10, 10, 0, 0, "x", font, 15);

    // Every kind again without a font, and a window whose image was cleared: drawn every frame,
    // they draw no text and no picture.
    bare = gxUi_Window_Create(gxGL_GetParent(screen), kBare.w, kBare.h, kBare.x, kBare.y);
    gxUi_Window_SetBackgroundColor(bare, 0, 0, 200, 255);
    gxUi_Window_SetImage(bare, image);
    gxUi_Window_SetImage(bare, nullptr);
    gxUi_Label_SetFontColor(gxUi_Label_Create(bare, 60, 20, 5, 5, "x", nullptr, 15), 255, 255, 255,
                            255);
    gxUi_Button_Create(bare, 60, 20, 70, 5, "x", nullptr, 15);
    gxUi_Button_Create_Text_Icon(bare, 60, 20, 135, 5, "x", nullptr, 15, nullptr, 15);
    gxUi_Textbox_Create(bare, 60, 20, 200, 5, "x", nullptr, 15);
    gxUi_CheckBox_Create(bare, 60, 20, 265, 5, "x", nullptr, 15);
    gxUi_ComboBox_Create(bare, 60, 20, 330, 5, &kItems, nullptr, 15);
    gxUi_ListView_Create(bare, 60, 20, 395, 5, nullptr, 15);
  }

  void BuildWrapped() {
    Panel& p = wrapped;
    p.left = kPanelW + 20;
    SFont text(this, FONT_NanumGothic);
    SImage picture(this, picturePath);
    SWindow window(GetDC(), kPanelW, kPanelH, p.left, 0);
    window.SetBackgroundColor(Color(40.0f, 40.0f, 40.0f, 255.0f));
    SLabel label(window.Get(), kLabel.w, kLabel.h, kLabel.x, kLabel.y, "Caption", text, 24);
    label.SetFontColor(255, 255, 255, 255);
    SWindow frame(window.Get(), kPicture.w, kPicture.h, kPicture.x, kPicture.y);
    frame.SetImage(picture);
    SButton button(window.Get(), kButton.w, kButton.h, kButton.x, kButton.y, "OK", text, 18);
    button.SetCallBack(p.onClick);
    SComboBox combo(window.Get(), kCombo.w, kCombo.h, kCombo.x, kCombo.y, kItems, text, 16);
    STextBox box(window.Get(), kText.w, kText.h, kText.x, kText.y, "", text, 20);
    SCheckBox check(window.Get(), kCheck.w, kCheck.h, kCheck.x, kCheck.y, "Check", text, 16);
    SSlider slider(window.Get(), kSlider.w, kSlider.h, kSlider.x, kSlider.y, text, 15);
    slider.SetRange(0.0f, 10.0f);
    SSliderV sliderV(window.Get(), kSliderV.w, kSliderV.h, kSliderV.x, kSliderV.y, text, 15);
    SListView list(window.Get(), kList.w, kList.h, kList.x, kList.y, text, 15);
    list.AddColumn(Column::Stretch("Name"));
    SScrollBarV bar(window.Get(), 15, kList.h, kList.x + kList.w, kList.y, text, 15);
    SPopup popup(window.Get(), 10, 10, 0, 0);  // not available: stays empty
    SLabel refused(button.Get(), 10, 10, 0, 0, "x", text, 15);
    p.window = window.Get();
    p.label = label.Get();
    p.picture = frame.Get();
    p.button = button.Get();
    p.combo = combo.Get();
    p.text = box.Get();
    p.check = check.Get();
    p.slider = slider.Get();
    p.sliderV = sliderV.Get();
    p.list = list.Get();
    p.scrollBar = bar.Get();
    p.refusedChild = refused.Get();
    popupEmpty = popup.Get() == nullptr;
    bounds = label.Get() && label.Get()->basePosition == glm::ivec2(kLabel.x, kLabel.y) &&
             label.Get()->baseSize == glm::ivec2(kLabel.w, kLabel.h);
  }

  std::string picturePath;
  gxImage* image = nullptr;
  gxFont* font = nullptr;
  Panel flat, wrapped;
  gxUi* bare = nullptr;
  SFont hookFont;
  SImage hookImage;
  unsigned colourOf300 = 0, colourOf266 = 0;
  bool popupEmpty = false, bounds = false;
  std::atomic<bool> built{false};
  std::atomic<int> draws{0};
};

TEST(HostPanel, EveryWidgetKindThroughBothFacesClicksTypesAndDraws) {
  ASSERT_TRUE(platform_tests::UsePrivateDisplay()) << "no X server";
  XSide x;
  ASSERT_TRUE(x.Usable());
  ScratchDir dir;
  const std::string picture = dir.File("picture.png");
  PngSpec spec;
  spec.rows = RgbRows(FourColours(), false);
  ASSERT_TRUE(WritePng(picture, kPicW, kPicH, spec));

  auto host = std::make_unique<PanelHost>();
  host->picturePath = picture;
  constexpr int kWindowW = 2 * kPanelW + 40, kWindowH = kPanelH + 50;
  HostWindow window(kWindowW, kWindowH, host.get());
  ASSERT_NE(window.hwnd, nullptr);
  host->Create(window.hwnd, true);
  host->GlResize(kWindowW, kWindowH);
  ASSERT_TRUE(WaitUntil([&] { return host->built.load() && host->draws.load() >= 3; }));
  ASSERT_NE(host->font, nullptr);
  ASSERT_NE(host->image, nullptr);

  for (Panel* p : {&host->flat, &host->wrapped}) {
    SCOPED_TRACE(p == &host->flat ? "flat functions" : "wrappers");
    for (gxUi* w : p->All()) EXPECT_NE(w, nullptr);
    EXPECT_EQ(p->refusedChild, nullptr) << "a widget inside a window places no children";
    EXPECT_EQ(gxUi_GetPosition(p->button), glm::ivec2(p->left + kButton.x, kButton.y));

    // The caption is drawn: white glyph pixels inside the label, none before its colour is set
    // would show (a label's colour starts fully transparent).
    EXPECT_TRUE(WaitUntil([&] {
      return x.Bright(p->left + kLabel.x, kLabel.y, kLabel.w, kLabel.h) > 40;
    })) << x.Bright(p->left + kLabel.x, kLabel.y, kLabel.w, kLabel.h);
    // The picture fills its window the right way up: red green blue over blue yellow red.
    const unsigned long cells[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0x0000FF, 0xFFFF00, 0xFF0000};
    for (int i = 0; i < 6; ++i) {
      const int px = p->left + kPicture.x + (i % 3) * 20 + 10, py = kPicture.y + (i / 3) * 20 + 10;
      EXPECT_TRUE(Near(x.At(px, py), cells[i])) << "cell " << i << ": " << std::hex << x.At(px, py);
    }
  }
  EXPECT_NE(host->bare, nullptr);
  EXPECT_TRUE(WaitUntil([&] {
    return x.At(kBare.x + kBare.w - 3, kBare.y + kBare.h - 3) == 0x0000C8;
  })) << "the frames go on with widgets that have no font";
  EXPECT_EQ(x.Bright(kBare.x, kBare.y, kBare.w, kBare.h), 0) << "and those draw no text";
  EXPECT_EQ(host->colourOf300, 0xFF00002Cu) << "red 300 packs as 44";
  EXPECT_EQ(host->colourOf266, 0xFF00000Au) << "red 266 packs as 10";
  // What the host draws in its hook: the picture at 10 pixels a cell, and the font's text.
  const Spot& hp = kHookPicture;
  EXPECT_TRUE(WaitUntil([&] { return Near(x.At(hp.x + 5, hp.y + 5), 0xFF0000); }))
      << std::hex << x.At(hp.x + 5, hp.y + 5);
  EXPECT_TRUE(Near(x.At(hp.x + 15, hp.y + 15), 0xFFFF00)) << std::hex << x.At(hp.x + 15, hp.y + 15);
  EXPECT_GT(x.Bright(kHookText.x, kHookText.y, kHookText.w, kHookText.h), 20);
  EXPECT_NE(host->wrapped.scrollBar, nullptr);
  EXPECT_TRUE(host->popupEmpty);
  EXPECT_TRUE(host->bounds) << "a wrapper's constructor records base bounds";

  // A real click reaches each panel's button callback.
  for (Panel* p : {&host->flat, &host->wrapped}) {
    x.Click(p->left + kButton.cx(), kButton.cy());
    EXPECT_TRUE(WaitUntil([&] { return p->clicks.load() == 1; })) << p->clicks.load();
  }

  // A typed value shows in the text box: white digits appear where there were none.
  const Panel& typed = host->flat;
  EXPECT_EQ(x.Bright(typed.left + kText.x, kText.y, kText.w, kText.h), 0);
  x.Click(typed.left + kText.x + 20, kText.cy());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  x.Tap('4');
  x.Tap('2');
  EXPECT_TRUE(
      WaitUntil([&] { return x.Bright(typed.left + kText.x, kText.y, kText.w, kText.h) > 20; }));

  // The screen goes with everything made for it; its window outlives it.
  host->Delete_GL();
  EXPECT_EQ(host->Get(), nullptr);
  host.reset();
  EXPECT_TRUE(IsWindow(window.hwnd));
}

}  // namespace
