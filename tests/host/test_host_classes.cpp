// A host program that builds and calls the toolkit's exported classes itself, through the
// public headers alone: a progress bar and two sliders made with their constructors, a list
// view given rows of the host's own cells, the scroll bar the list adds, an image read and
// drawn as a GlImage, and two image objects filled by the screen's static loaders. It checks
// their values and the pixels the X server shows.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "gl_object.h"
#include "gl_render.h"
#include "gx_image.h"
#include "gx_wrappers.h"
#include "host_window.h"
#include "image_files.h"
#include "list_view.h"
#include "private_display.h"
#include "progressbar.h"
#include "slider.h"
#include "v_scroll_bar.h"
#include "v_slider.h"
#include "win32.h"
#include "x_side.h"

// What a list row holds is the host's own type.
class Cell {
 public:
  explicit Cell(int v) : value(v) {}
  int value;
};

namespace {

using host_test::HostWindow;
using host_test::Near;
using host_test::WaitUntil;

constexpr int kWindowW = 520, kWindowH = 320;
// Widgets on a black panel at the window's top-left corner, in window pixels.
constexpr int kPanelW = 400, kPanelH = 140;
constexpr glm::ivec2 kProgressAt(10, 10), kProgressSize(200, 20);
constexpr glm::ivec2 kSliderAt(10, 40), kSliderSize(200, 20);
constexpr glm::ivec2 kVSliderAt(370, 10), kVSliderSize(20, 100);
// The list stands at its own panel's origin, so the bar it adds meets its right edge.
constexpr glm::ivec2 kListPanelAt(0, 150), kListSize(300, 80);
// What the draw hook draws right of the panels: the picture as a GlImage and as two image
// objects filled by the loaders, each 30 x 20 (10 pixels a picture cell).
constexpr int kDrawX = 440, kImageY = 10, kPngObjectY = 50, kBmpObjectY = 90;

class ClassHost : public SOpenGl {
 public:
  ~ClassHost() override { Delete_GL(); }

  void GlInit() override {
    SWindow panel(GetDC(), kPanelW, kPanelH, 0, 0);
    panel.SetBackgroundColor(0, 0, 0, 255);
    progress = std::make_unique<Progressbar>(panel.Ptr());
    progress->size = kProgressSize;
    progress->position = kProgressAt;
    progress->setValue(0.5f);

    slider = std::make_unique<Slider>(panel.Ptr());
    slider->size = kSliderSize;
    slider->position = kSliderAt;
    slider->setRange({0.0f, 10.0f});
    slider->setCallback([this](float v) { sliderSeen.store(v); });

    vslider = std::make_unique<VSlider>(panel.Ptr());
    vslider->size = kVSliderSize;
    vslider->position = kVSliderAt;
    vslider->setValue(0.0f);  // the thumb at the top

    SWindow listPanel(GetDC(), kListSize.x, kListSize.y, kListPanelAt.x, kListPanelAt.y);
    listPanel.SetBackgroundColor(0, 0, 0, 255);
    SListView wrapped(listPanel.Get(), kListSize.x, kListSize.y, 0, 0, SFont(), 15);
    list = static_cast<ListView*>(wrapped.Get());
    if (list) {
      list->addColumn(Column::Fixed("No", 40));
      list->addColumn(Column::Percentage("Name", 0.3));
      list->addRow(row);
      list->setItemHeight(20.0);
      bar = dynamic_cast<VScrollBar*>(listPanel.Get()->children.back());
    }

    image.Load(this, picturePath);
    GlRender::GlLoadTexturePng(picturePath.c_str(), &pngObject);
    GlRender::GlLoadTextureBmp(bmpPath.c_str(), &bmpObject);
    for (GlObject* object : {&pngObject, &bmpObject}) {
      object->drawWidth = 30.0f;
      object->drawHeight = 20.0f;
    }
    built = true;
  }
  void GlUpdate() override {}
  void GlDraw() override {
    host_test::ClearAndProjectFromTheTopLeft(GetWindowSize());
    glColor4f(1, 1, 1, 1);
    if (GlImage* picture = image.Get()) picture->DrawImage(kDrawX, -kImageY, 30, 20);
    pngObject.DrawTextureImage2DNoScale(kDrawX, -kPngObjectY, true);
    bmpObject.DrawTextureImage2DNoScale(kDrawX, -kBmpObjectY, true);
    ++draws;
  }
  void OnGlKeyEvent(KeyEvent, int, int, int) override {}

  std::string picturePath, bmpPath;
  // Widgets the host made with their constructors stay the host's: freed after the screen.
  std::unique_ptr<Progressbar> progress;
  std::unique_ptr<Slider> slider;
  std::unique_ptr<VSlider> vslider;
  std::vector<std::shared_ptr<Cell>> row = {std::make_shared<Cell>(7), std::make_shared<Cell>(8)};
  ListView* list = nullptr;
  VScrollBar* bar = nullptr;
  SImage image;
  GlObject pngObject, bmpObject;
  std::atomic<float> sliderSeen{-1.0f};
  std::atomic<bool> built{false};
  std::atomic<int> draws{0};
};

TEST(HostClasses, ExportedClassesBuildDrawAndAnswerThroughThePublicHeaders) {
  ASSERT_TRUE(platform_tests::UsePrivateDisplay()) << "no X server";
  XSide x;
  ASSERT_TRUE(x.Usable());
  ScratchDir dir;
  auto host = std::make_unique<ClassHost>();
  host->picturePath = dir.File("picture.png");
  host->bmpPath = dir.File("picture.bmp");
  PngSpec spec;
  spec.rows = RgbRows(FourColours(), false);
  ASSERT_TRUE(WritePng(host->picturePath, kPicW, kPicH, spec));
  ASSERT_TRUE(WriteBytes(host->bmpPath, MakeBmp(kPicW, kPicH, 24, FourColours())));

  HostWindow window(kWindowW, kWindowH, host.get());
  ASSERT_NE(window.hwnd, nullptr);
  host->Create(window.hwnd, true);
  host->GlResize(kWindowW, kWindowH);
  ASSERT_TRUE(WaitUntil([&] { return host->built.load() && host->draws.load() >= 3; }));

  // The list keeps the host's columns and shares the host's cells; its bar has the range
  // (4, 8) at 4, so its thumb is the top half of the bar.
  ASSERT_NE(host->list, nullptr);
  ASSERT_EQ(host->list->columns().size(), 2u);
  EXPECT_EQ(host->list->columns()[0].width, 40);
  EXPECT_EQ(host->list->columns()[1].share, 0.3);
  ASSERT_EQ(host->list->rows().size(), 1u);
  EXPECT_EQ(host->list->rows()[0][1].get(), host->row[1].get());
  EXPECT_EQ(host->row[0].use_count(), 2);
  ASSERT_NE(host->bar, nullptr) << "the list adds a scroll bar to its parent";
  EXPECT_EQ(host->bar->range(), std::make_pair(4.0f, 8.0f));
  EXPECT_EQ(host->bar->value(), 4.0f);
  EXPECT_EQ(host->bar->ThumbHalfLength(), 20.0);
  EXPECT_EQ(host->bar->size, glm::ivec2(15, kListSize.y));

  struct Probe {
    const char* what;
    int x, y;
    unsigned long colour;
  };
  const int barX = kListPanelAt.x + kListSize.x - 8;
  const Probe probes[] = {
      {"progress fill", kProgressAt.x + 50, kProgressAt.y + 10, 0x2979BC},
      {"progress beyond its half", kProgressAt.x + 150, kProgressAt.y + 10, 0x000000},
      {"vertical slider thumb", kVSliderAt.x + 10, kVSliderAt.y + 10, 0xFFFF00},
      {"scroll bar thumb", barX, kListPanelAt.y + 10, 0x686868},
      {"scroll bar track", barX, kListPanelAt.y + 70, 0x3E3E42},
      {"image, top left red", kDrawX + 5, kImageY + 5, 0xFF0000},
      {"image, bottom middle yellow", kDrawX + 15, kImageY + 15, 0xFFFF00},
      {"png object, top middle green", kDrawX + 15, kPngObjectY + 5, 0x00FF00},
      {"png object, bottom left blue", kDrawX + 5, kPngObjectY + 15, 0x0000FF},
      {"bmp object, top right blue", kDrawX + 25, kBmpObjectY + 5, 0x0000FF},
      {"bmp object, bottom right red", kDrawX + 25, kBmpObjectY + 15, 0xFF0000},
  };
  for (const Probe& probe : probes) {
    EXPECT_TRUE(WaitUntil([&] { return Near(x.At(probe.x, probe.y), probe.colour); }))
        << probe.what << ": " << std::hex << x.At(probe.x, probe.y);
  }
  EXPECT_EQ(host->pngObject.imageWidth, kPicW);
  EXPECT_EQ(host->pngObject.imageHeight, kPicH);
  EXPECT_EQ(host->bmpObject.pixels.size(), 24u) << "two rows of 12 bytes";
  ASSERT_NE(host->image.Get(), nullptr);
  EXPECT_EQ(host->image.Get()->bpp, 24);

  // A real click on the slider reaches the host's callback with the value under the pointer:
  // halfway along its track (inset by its margin of 11) of the range 0 to 10.
  const int track = kSliderSize.x - 2 * 11;
  x.Click(kSliderAt.x + 10 + track / 2 - 1, kSliderAt.y + 8);
  EXPECT_TRUE(WaitUntil([&] { return host->sliderSeen.load() >= 0.0f; }));
  EXPECT_NEAR(host->sliderSeen.load(), 5.0f, 0.2f);
  {
    auto lock = host->LockUi();
    EXPECT_NEAR(host->slider->value(), 5.0f, 0.2f);
  }

  host->Delete_GL();
  host.reset();
}

}  // namespace
