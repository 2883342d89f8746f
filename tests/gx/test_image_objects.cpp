#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <vector>

#include "gl_object.h"
#include "gl_test_host.h"
#include "gx_gl_api.h"

namespace {

// Objects placed from the screen's top-left corner on a 400 x 300 screen: a and b share radio
// group 2, c is disabled.
struct Objects : ::testing::Test {
  gxGL screen;
  GlObject a{50, 40, 10, 10, false, 2};
  GlObject b{50, 40, 10, 100, true, 2};
  GlObject c{50, 40, 10, 200, false, 3};
  int calls = 0;

  void SetUp() override {
    c.disabled = true;
    a.setCallback([this] { ++calls; });
    for (GlObject* o : {&a, &b, &c}) screen.GlAddOjbect(o);
    ASSERT_TRUE(StartHeadless(screen, 400, 300));
  }
  void TearDown() override { screen.GlClose(); }

  void Event(KeyEvent e, int x, int y) { screen.KeyEventFuncs(e, DPoint(x, y), 0); }
};

TEST_F(Objects, ClicksToggleWithinTheirRadioGroup) {
  EXPECT_EQ(a.y, 290);  // placed in GL coordinates by the resize
  Event(KeyEvent_LButtonDown, 30, 30);
  EXPECT_TRUE(a.checked);
  EXPECT_FALSE(b.checked);
  EXPECT_FALSE(screen.Mouse().GetIsLeftDown());  // a click that checks takes the press
  EXPECT_EQ(calls, 1);

  Event(KeyEvent_LButtonDown, 60, 50);  // the right and bottom edges belong to the object
  EXPECT_FALSE(a.checked);
  EXPECT_EQ(calls, 1);  // unchecking runs the callback only with callAlways
  a.callAlways = true;
  Event(KeyEvent_LButtonDown, 61, 30);  // just outside
  EXPECT_FALSE(a.checked);
  Event(KeyEvent_LButtonDown, 30, 30);
  Event(KeyEvent_LButtonDown, 30, 30);
  EXPECT_EQ(calls, 3);

  Event(KeyEvent_LButtonDown, 210, 30);  // disabled: never toggles
  EXPECT_FALSE(c.checked);
}

TEST_F(Objects, AClickCallbackMayAddObjects) {
  std::vector<std::unique_ptr<GlObject>> added;
  a.setCallback([&] {
    for (int i = 0; i < 16; ++i) {
      added.push_back(std::make_unique<GlObject>(10, 10, 250, 250, false, 9));
      screen.GlAddOjbect(added.back().get());
    }
  });
  Event(KeyEvent_LButtonDown, 30, 30);
  EXPECT_TRUE(a.checked);
  ASSERT_EQ(added.size(), 16u);
  EXPECT_FALSE(added.front()->checked);   // added during a click, they do not take that click
  Event(KeyEvent_LButtonDown, 255, 255);  // the next one toggles them all, in list order
  for (size_t i = 0; i + 1 < added.size(); ++i) EXPECT_FALSE(added[i]->checked) << i;
  EXPECT_TRUE(added.back()->checked);
}

TEST_F(Objects, HoverFollowsThePointerAndHoldsWhileTheButtonIsDown) {
  Event(KeyEvent_MouseMove, 210, 30);
  EXPECT_TRUE(c.hover);  // a disabled object still hovers
  Event(KeyEvent_MouseMove, 30, 30);
  EXPECT_TRUE(a.hover);
  EXPECT_FALSE(c.hover);
  Event(KeyEvent_MouseMove, 300, 200);
  EXPECT_FALSE(a.hover);

  Event(KeyEvent_MouseMove, 120, 30);
  Event(KeyEvent_LButtonDown, 120, 30);  // unchecks b: the button stays down
  ASSERT_TRUE(screen.Mouse().GetIsLeftDown());
  Event(KeyEvent_MouseMove, 30, 30);
  EXPECT_TRUE(a.hover);
  EXPECT_TRUE(b.hover);  // with the button held, hover flags only ever become true
}

TEST(ImageObjects, CentredDrawsUploadOnceIntoANamedTexture) {
  Hosted h(64, 64);
  ASSERT_TRUE(h.Ready());

  struct Widths {
    int named_after_first, named_after_second, zero_after_minus1, zero_after_minus2;
  };
  std::promise<Widths> done;
  std::atomic<bool> once{false};
  std::function<void()> draw = [&] {
    if (once.exchange(true)) return;
    auto width = [](GLuint texture) {
      glBindTexture(GL_TEXTURE_2D, texture);
      GLint w = 0;
      glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
      return static_cast<int>(w);
    };
    GLuint named = 0;
    glGenTextures(1, &named);
    GlObject o(8, 8, 0, 0, false, 0);
    auto image = [&](int side) {
      o.imageWidth = o.imageHeight = side;
      o.pixels.assign(static_cast<size_t>(side) * side * 4, 0x80);
    };
    Widths r{};
    image(2);
    o.DrawTextureImageCenter(0, 0, false, static_cast<int>(named));
    r.named_after_first = width(named);
    image(4);
    o.DrawTextureImageCenter(0, 0, false, static_cast<int>(named));
    r.named_after_second = width(named);
    o.DrawTextureImageCenterIP(0, 0, false, -1);
    r.zero_after_minus1 = width(0);
    image(8);
    o.DrawTextureImageCenter(0, 0, false, -2);
    r.zero_after_minus2 = width(0);
    glDeleteTextures(1, &named);
    done.set_value(r);
  };
  gxGL_SetCallBack_GlDraw(h.host.Get(), &draw);
  auto future = done.get_future();
  ASSERT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  const Widths r = future.get();
  EXPECT_EQ(r.named_after_first, 2);
  EXPECT_EQ(r.named_after_second, 2);  // uploaded once per object
  EXPECT_EQ(r.zero_after_minus1, 4);   // -1 uploads into texture 0 at every call
  EXPECT_EQ(r.zero_after_minus2, 4);   // other negative values upload nothing
}

}  // namespace
