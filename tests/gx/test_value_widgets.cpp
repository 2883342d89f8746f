// Sliders, the vertical scroll bar and the progress bar on a real window: values from pointer
// messages through the screen's routing, and what they draw read back from the frame.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "progressbar.h"
#include "slider.h"
#include "v_scroll_bar.h"
#include "v_slider.h"
#include "value_widget_host.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
using Rgb = std::tuple<int, int, int>;

// Whether any pixel of the rectangle has colour c (lines land on either side of a pixel edge).
bool AnyIn(WidgetScreen& s, int x0, int y0, int x1, int y1, Rgb c) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (s.At(x, y) == c) return true;
  return false;
}

// A press at the first point, drags to the others, and a release at the last; the pointer moves
// along the slider's axis, across the middle of the other.
struct Gesture {
  std::vector<int> at;
};

void Perform(WidgetScreen& s, const Gesture& g, bool vertical, int across) {
  auto point = [&](int a) {
    if (vertical)
      s.Move(across, a);
    else
      s.Move(a, across);
  };
  point(g.at.front());
  s.Press();
  for (size_t i = 1; i < g.at.size(); ++i) point(g.at[i]);
  s.Release();
}

struct SliderRow {
  const char* what;
  std::pair<float, float> range;
  glm::ivec2 size;
  float start;
  Gesture gesture;
  float expect;
};

const float kKept = 0.25f;  // the start value of rows whose input must change nothing

const SliderRow kSliderRows[] = {
    {"the left end of the track gives min", {0, 1}, {200, 20}, kKept, {{10}}, 0.0f},
    {"the middle: (100 - 10) / 178", {0, 1}, {200, 20}, kKept, {{100}}, 90.0f / 178.0f},
    {"the right end of the track gives max", {0, 1}, {200, 20}, kKept, {{188}}, 1.0f},
    {"a drag past the right edge clamps to max", {0, 1}, {200, 20}, kKept, {{100, 250}}, 1.0f},
    {"a drag past the left edge clamps to min", {0, 1}, {200, 20}, kKept, {{100, -5}}, 0.0f},
    {"a range below zero", {-50, 50}, {200, 20}, kKept, {{100}}, 90.0f / 178.0f * 100 - 50},
    {"a height of 25 makes the margin 13", {0, 1}, {200, 25}, kKept, {{12}}, 0.0f},
    {"an empty range keeps the value", {0.5f, 0.5f}, {200, 20}, kKept, {{100, 150}}, kKept},
    {"a reversed range keeps the value", {1, 0}, {200, 20}, kKept, {{100, 150}}, kKept},
    {"a NaN end keeps the value", {0, kNaN}, {200, 20}, kKept, {{100, 150}}, kKept},
    {"infinite ends keep the value", {-kInf, kInf}, {200, 20}, kKept, {{100}}, kKept},
    {"ends whose distance overflows keep the value",
     {-3e38f, 3e38f},
     {200, 20},
     kKept,
     {{100}},
     kKept},
    {"a track shorter than its margins keeps the value", {0, 1}, {20, 20}, kKept, {{10}}, kKept},
    {"a slider of no size keeps the value", {0, 1}, {0, 0}, kKept, {{0}}, kKept},
};

TEST(Sliders, PointerValuesAtTheEndsAndForDegenerateRanges) {
  WidgetScreen s(400, 300);
  ASSERT_TRUE(s.Start());
  for (bool vertical : {false, true}) {
    for (const SliderRow& r : kSliderRows) {
      SCOPED_TRACE(std::string(vertical ? "vertical: " : "horizontal: ") + r.what);
      // The vertical slider maps by its width as the horizontal one does by its height.
      const glm::ivec2 size = vertical ? glm::ivec2(r.size.y, r.size.x) : r.size;
      SliderBase* slider = vertical ? static_cast<SliderBase*>(s.Add<VSlider>())
                                    : static_cast<SliderBase*>(s.Add<Slider>());
      std::vector<float> changes, releases;
      {
        auto lock = s.Lock();
        slider->position = vertical ? glm::ivec2(50, 0) : glm::ivec2(0, 50);
        slider->size = size;
        slider->setRange(r.range);
        slider->setValue(r.start);
        slider->setCallback([&](float v) { changes.push_back(v); });
        slider->setFinalCallback([&](float v) { releases.push_back(v); });
      }
      const int across = vertical ? 50 + size.x / 2 : 50 + size.y / 2;
      Perform(s, r.gesture, vertical, across);
      EXPECT_FLOAT_EQ(slider->value(), r.expect);
      // Every press, drag step and release reports, the release once more after its change.
      EXPECT_EQ(changes.size(), r.gesture.at.size() + 1);
      ASSERT_EQ(releases.size(), 1u);
      EXPECT_FLOAT_EQ(releases[0], r.expect);
      EXPECT_FALSE(std::isnan(changes.back()));
      // Still drawn: the green outline at the far end, where neither knob nor thumb can be.
      ASSERT_TRUE(s.Fresh());
      if (size.x > 4 && size.y > 4) {
        const glm::ivec2 end = slider->position + (vertical ? glm::ivec2(size.x / 2, size.y)
                                                            : glm::ivec2(size.x, size.y / 2));
        EXPECT_TRUE(AnyIn(s, end.x - 1, end.y - 1, end.x + 1, end.y + 1, Rgb(0, 255, 0)));
      }
      s.Remove(slider);
    }
  }
}

TEST(Sliders, SettersIgnoreNonFiniteValuesAndADisabledSliderDeclines) {
  WidgetScreen s(400, 300);
  ASSERT_TRUE(s.Start());
  Slider* slider = s.Add<Slider>();
  int calls = 0;
  {
    auto lock = s.Lock();
    slider->position = glm::ivec2(0, 50);
    slider->size = glm::ivec2(200, 20);
    slider->setValue(3.0f);  // outside the range: stored as given
    slider->setValue(kNaN);
    slider->setValue(-kInf);
    slider->setCallback([&](float) { ++calls; });
    slider->enabled = false;
  }
  EXPECT_EQ(slider->value(), 3.0f);
  s.Move(100, 60);
  s.Press();
  s.Release();
  EXPECT_EQ(slider->value(), 3.0f);
  EXPECT_EQ(calls, 0);
  // A value beyond the range draws the knob marker off the track, and the frame survives it.
  {
    auto lock = s.Lock();
    slider->setValue(1e30f);
  }
  ASSERT_TRUE(s.Fresh());
  EXPECT_TRUE(AnyIn(s, 99, 49, 101, 51, Rgb(0, 255, 0)));
}

struct ScrollRow {
  const char* what;
  std::pair<float, float> range;
  int top;  // the bar's position.y
  int height;
  float start;
  std::vector<int> drags;     // pointer y of successive drag steps after a press at the top
  std::vector<float> values;  // the value after each step
};

// The thumb is min / max of the bar long; a drag maps the pointer to whole numbers.
const ScrollRow kScrollRows[] = {
    {"half a page visible: four values over the thumb's travel",
     {4, 8},
     0,
     100,
     4,
     {25, 50, 60, 75, 95},
     {4, 6, 6, 8, 8}},
    {"the same bar lower down answers at the same place on itself",
     {4, 8},
     40,
     100,
     4,
     {65, 90, 100, 115},
     {4, 6, 6, 8}},
    {"no thumb: 0 to 100 over the whole height", {0, 100}, 0, 100, 0, {0, 37, 100}, {0, 37, 100}},
    {"a max of 0 keeps the value", {-5, 0}, 0, 100, 3, {10, 90}, {3, 3}},
    {"an empty range keeps the value", {8, 8}, 0, 100, 3, {10, 90}, {3, 3}},
    {"a thumb as long as the bar keeps the value", {10, 5}, 0, 100, 3, {10, 90}, {3, 3}},
    {"a NaN end keeps the value", {kNaN, 8}, 0, 100, 3, {10, 90}, {3, 3}},
};

TEST(ScrollBar, DragsPageThroughWholeValuesAndDegenerateRangesKeepTheirValue) {
  WidgetScreen s(400, 300);
  ASSERT_TRUE(s.Start());
  for (const ScrollRow& r : kScrollRows) {
    SCOPED_TRACE(r.what);
    VScrollBar* bar = s.Add<VScrollBar>();
    int releases = 0;
    std::vector<float> changes;
    {
      auto lock = s.Lock();
      bar->position = glm::ivec2(100, r.top);
      bar->size = glm::ivec2(20, r.height);
      bar->setRange(r.range);
      bar->setValue(r.start);
      bar->setCallback([&](float v) { changes.push_back(v); });
      bar->setFinalCallback([&](float) { ++releases; });
    }
    s.Move(110, r.top + 1);
    s.Press();
    EXPECT_EQ(bar->value(), r.start) << "a press alone changes nothing";
    EXPECT_TRUE(changes.empty());
    for (size_t i = 0; i < r.drags.size(); ++i) {
      s.Move(110, r.drags[i]);
      EXPECT_EQ(bar->value(), r.values[i]) << "drag to " << r.drags[i];
    }
    s.Release();
    EXPECT_EQ(changes, r.values);
    EXPECT_EQ(releases, 0) << "the scroll bar never reports a release";
    ASSERT_TRUE(s.Fresh());
    EXPECT_NE(s.At(101, r.top + 2), Rgb(0, 0, 0)) << "track or thumb is drawn";
    s.Remove(bar);
  }
}

TEST(ScrollBar, TheThumbFollowsTheValue) {
  WidgetScreen s(400, 300);
  ASSERT_TRUE(s.Start());
  VScrollBar* bar = s.Add<VScrollBar>();
  {
    auto lock = s.Lock();
    bar->position = glm::ivec2(100, 40);
    bar->size = glm::ivec2(20, 100);
    bar->setRange({4, 8});  // a thumb 50 long, travelling 50
  }
  struct Case {
    float value;
    int thumbFrom, thumbTo;  // window rows
  } const cases[] = {{4, 40, 90}, {6, 65, 115}, {8, 90, 140}};
  const Rgb thumb(104, 104, 104), track(62, 62, 66);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    {
      auto lock = s.Lock();
      bar->setValue(c.value);
    }
    ASSERT_TRUE(s.Fresh());
    EXPECT_EQ(s.At(110, c.thumbFrom + 2), thumb);
    EXPECT_EQ(s.At(110, c.thumbTo - 2), thumb);
    if (c.thumbFrom > 42) {
      EXPECT_EQ(s.At(110, c.thumbFrom - 2), track);
    }
    if (c.thumbTo < 138) {
      EXPECT_EQ(s.At(110, c.thumbTo + 2), track);
    }
  }
}

TEST(Progressbar, FillsItsValueOfTheWidthAndNothingForNoneOrNaN) {
  WidgetScreen s(400, 300);
  ASSERT_TRUE(s.Start());
  Progressbar* bar = s.Add<Progressbar>();
  {
    auto lock = s.Lock();
    bar->position = glm::ivec2(20, 100);
    bar->size = glm::ivec2(200, 20);
  }
  const Rgb blue(41, 121, 188), black(0, 0, 0);
  struct Case {
    const char* what;
    float value;
    int filledTo;  // window column where the fill ends, or -1 for no fill
  } const cases[] = {
      {"half", 0.5f, 20 + 100 - 2},
      {"all", 1.0f, 20 + 200 - 2},
      {"above one shows all", 7.0f, 20 + 200 - 2},
      {"none draws no sliver left of the bar", 0.0f, -1},
      {"NaN shows none", kNaN, -1},
      {"below zero shows none", -3.0f, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      auto lock = s.Lock();
      bar->setValue(c.value);
    }
    ASSERT_TRUE(s.Fresh());
    if (c.filledTo < 0) {
      for (int x = 15; x < 30; ++x) EXPECT_EQ(s.At(x, 110), black) << x;
    } else {
      EXPECT_EQ(s.At(24, 110), blue);
      EXPECT_EQ(s.At(c.filledTo - 2, 110), blue);
      EXPECT_EQ(s.At(c.filledTo + 2, 110), black);
    }
  }
}

}  // namespace

namespace {

// Runs a drawing step in every frame.
class DrawHook : public Widget {
 public:
  explicit DrawHook(Widget* parent) : Widget(parent) {}
  void Draw(double) override {
    if (draw) draw();
  }
  std::function<void()> draw;
};

// The exported raw-image operations draw a given BGRA image or the widget's own BGR one.
TEST(ValueWidgets, RawImageOperationsDrawTheirQuads) {
  WidgetScreen s(400, 300);
  ASSERT_TRUE(s.Start());
  DrawHook* hook = s.Add<DrawHook>();
  Slider* slider = s.Add<Slider>();
  VScrollBar* bar = s.Add<VScrollBar>();
  const unsigned char bgra[4 * 4] = {0, 0, 255, 255, 0, 0, 255, 255,
                                     0, 0, 255, 255, 0, 0, 255, 255};
  const unsigned char bgr[2 * 2 * 3] = {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0};  // blue
  {
    auto lock = s.Lock();
    slider->position = glm::ivec2(20, 20);
    slider->size = glm::ivec2(100, 40);
    slider->visible = false;  // only the operations below draw
    bar->position = glm::ivec2(300, 40);
    bar->size = glm::ivec2(20, 100);
    bar->visible = false;
    slider->backRawSize = slider->barRawSize = slider->knobRawSize = glm::ivec2(2, 2);
    bar->barRawSize = glm::ivec2(2, 2);
    slider->rawImages[2] = bgr;
  }
  const Rgb red(255, 0, 0), blue(0, 0, 255), black(0, 0, 0);
  struct Case {
    const char* what;
    std::function<void()> draw;
    std::vector<std::pair<glm::ivec2, Rgb>> pixels;  // window pixel, y from the top
  } const cases[] = {
      {"the background inset by 7 from the rectangle at (x, y)",
       [&] { slider->DrawBarBack(20, -20, const_cast<unsigned char*>(bgra), false); },
       {{{30, 30}, red}, {{110, 50}, red}, {{24, 30}, black}, {{30, 24}, black}}},
      {"the horizontal band from 6 inside the left edge to x, 3 above and below y",
       [&] { slider->DrawBar(80, -100, const_cast<unsigned char*>(bgra), false); },
       {{{30, 100}, red}, {{78, 100}, red}, {{82, 100}, black}, {{30, 105}, black}}},
      {"the vertical band from y to 10 below the top edge, 6 either side of x",
       [&] { bar->DrawBar(310, -120, const_cast<unsigned char*>(bgra), false); },
       {{{310, 60}, red}, {{305, 118}, red}, {{310, 45}, black}, {{318, 80}, black}}},
      {"the widget's own BGR image as a square of half-size r",
       [&] { slider->DrawImage2(200, -200, 10, nullptr, true); },
       {{{195, 195}, blue}, {{205, 205}, blue}, {{213, 200}, black}}},
      {"no pixels draw nothing",
       [&] { slider->DrawBarBack(20, -20, nullptr, false); },
       {{{30, 30}, black}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      auto lock = s.Lock();
      hook->draw = c.draw;
    }
    ASSERT_TRUE(s.Fresh());
    for (const auto& [p, rgb] : c.pixels) EXPECT_EQ(s.At(p.x, p.y), rgb) << p.x << "," << p.y;
  }
  auto lock = s.Lock();
  hook->draw = nullptr;  // its steps point at this test's locals
}

}  // namespace
