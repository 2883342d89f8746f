#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "gl_test_host.h"
#include "font_internal.h"
#include "gx_font.h"
#include "gx_ui_api.h"
#include "render_task.h"
#include "text_stash.h"
#include "thread_gl_context.h"

namespace {

constexpr int kW = 400, kH = 300;

// Draws with one font of its own, made on the render thread at its first frame. A scene runs
// once, in the widget pass (y down, widgets at (x, -y)), and the frame is read back right after
// it, so the scene may capture the test's locals by reference.
class TextScene : public Widget {
 public:
  explicit TextScene(Widget* parent, int index = 0) : Widget(parent), index_(index) {}
  void Draw(double) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (release_) {
      font_.reset();
      return;
    }
    if (!font_) font_ = std::make_unique<gxFont>(index_);
    if (!scene_) return;
    scene_(*font_);
    scene_ = nullptr;
    pixels_.resize(static_cast<size_t>(kW) * kH * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kW, kH, GL_RGB, GL_UNSIGNED_BYTE, pixels_.data());
    ++runs_;
  }
  // Runs scene at the next frame and waits for its pixels.
  bool Run(std::function<void(gxFont&)> scene) {
    int target;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      scene_ = std::move(scene);
      target = runs_ + 1;
    }
    return WaitUntil([&] {
      std::lock_guard<std::mutex> lock(mutex_);
      return runs_ >= target;
    });
  }
  // Releases the font (and its texture) on the render thread.
  bool Release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      release_ = true;
    }
    return WaitUntil([&] {
      std::lock_guard<std::mutex> lock(mutex_);
      return !font_;
    });
  }
  // Colour at window pixel (x, y), y from the top, of the last scene.
  std::tuple<int, int, int> At(int x, int y) {
    std::lock_guard<std::mutex> lock(mutex_);
    const size_t i = (static_cast<size_t>(kH - 1 - y) * kW + x) * 3;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
  }

 private:
  std::mutex mutex_;
  std::unique_ptr<gxFont> font_;  // guarded by mutex_, like the rest
  std::function<void(gxFont&)> scene_;
  std::vector<unsigned char> pixels_;
  int runs_ = 0;
  bool release_ = false;
  int index_;
};

struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inclusive, window pixels, y down
  bool Empty() const { return x1 < 0; }
  double Cx() const { return (x0 + x1 + 1) / 2.0; }
  double Cy() const { return (y0 + y1 + 1) / 2.0; }
};

struct FontScreen : ::testing::Test {
  std::unique_ptr<Hosted> h;
  std::unique_ptr<TextScene> text;

  void SetUp() override {
    h = std::make_unique<Hosted>(kW, kH);
    ASSERT_TRUE(h->Ready());
    auto lock = h->host.LockUi();
    text = std::make_unique<TextScene>(h->host.GetDC(), Index());
  }
  virtual int Index() const { return 0; }
  void TearDown() override {
    if (text) {
      EXPECT_TRUE(text->Release());
    }
    if (h) h->host.Delete_GL();
  }
  void Show(std::function<void(gxFont&)> scene) { ASSERT_TRUE(text->Run(std::move(scene))); }
  // Bounding box of the pixels whose channel (0 r, 1 g, 2 b, -1 any) exceeds threshold.
  Box Ink(int threshold = 96, int channel = -1) {
    Box b;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        auto [r, g, bl] = text->At(x, y);
        const int v = channel == 0   ? r
                      : channel == 1 ? g
                      : channel == 2 ? bl
                                     : std::max({r, g, bl});
        if (v > threshold) {
          b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
          b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
        }
      }
    return b;
  }
};

const std::string kGanada = "\xB0\xA1\xB3\xAA\xB4\xD9";  // 가나다 in code page 949

// The ink of each alignment lands where the alignment puts it, read back from the frame.
TEST_F(FontScreen, TextInkFollowsItsAlignment) {
  struct Row {
    const char* what;
    int align;
    // expected: ink x edge or centre, ink y edge or centre (window pixels); which one is checked
    int check;  // 0 centre both, 1 left edge, 2 right edge, 3 top edge, 4 bottom edge
  } const rows[] = {
      {"centre, middle", ALIGN_CENTER | ALIGN_MIDDLE, 0},
      {"left, middle", ALIGN_LEFT | ALIGN_MIDDLE, 1},
      {"right, middle", ALIGN_RIGHT | ALIGN_MIDDLE, 2},
      {"centre, top", ALIGN_CENTER | ALIGN_TOP, 3},
      {"centre, bottom", ALIGN_CENTER | ALIGN_BOTTOM, 4},
  };
  const float px = 200, py = 150, size = 48;
  for (const Row& row : rows) {
    Show([&](gxFont& f) {
      f.SetFontColor(255, 255, 255, 255);
      f.align = row.align;
      f.DrawString(kGanada, px, -py, size);
    });
    const Box ink = Ink();
    ASSERT_FALSE(ink.Empty()) << row.what;
    EXPECT_GT(ink.x1 - ink.x0, 100) << row.what;  // three syllables of about 45 px
    switch (row.check) {
      case 0:
        EXPECT_NEAR(ink.Cx(), px, 3) << row.what;
        EXPECT_NEAR(ink.Cy(), py, 4) << row.what;
        break;
      case 1:
        EXPECT_NEAR(ink.x0, px, 6) << row.what;
        break;
      case 2:
        EXPECT_NEAR(ink.x1 + 1, px, 6) << row.what;
        break;
      case 3:  // the ascender line lies on y: the ink hangs just below it
        EXPECT_GE(ink.y0, py - 1) << row.what;
        EXPECT_LE(ink.y0, py + 12) << row.what;
        break;
      case 4:  // the descender line lies on y: the ink sits just above it
        EXPECT_LE(ink.y1, py + 1) << row.what;
        EXPECT_GE(ink.y1, py - 14) << row.what;
        break;
    }
  }
}

// What TextBounds reports encloses the drawn ink (measuring reads UTF-8, drawing ANSI).
TEST_F(FontScreen, MeasuredBoundsEncloseTheDrawnInk) {
  float bounds[4] = {};
  float advance = 0;
  Show([&](gxFont& f) {
    f.SetFontColor(255, 255, 255, 255);
    f.SetAlign(ALIGN_CENTER, ALIGN_MIDDLE);
    f.fontSize = 40;
    advance = f.TextBounds(200, -150,
                           "\xEA\xB0\x80\xEB\x82\x98"
                           "Ag",
                           nullptr, bounds);
    f.DrawString(
        "\xB0\xA1\xB3\xAA"
        "Ag",
        200, -150, 40);
  });
  const Box ink = Ink(40);
  ASSERT_FALSE(ink.Empty());
  EXPECT_GT(advance, 80.0f);
  // bounds are GL units with y up: window y = -bounds y.
  EXPECT_NEAR(bounds[0] + bounds[2], 400.0f, 2.0f);  // centred on x
  EXPECT_LE(bounds[0], ink.x0 + 1);
  EXPECT_GE(bounds[2], ink.x1);
  EXPECT_GE(-bounds[1], ink.y1);  // the line's bottom is below the lowest ink
  EXPECT_LE(-bounds[3], ink.y0 + 1);
  EXPECT_GT(bounds[3], bounds[1]);
}

TEST_F(FontScreen, ColourAndAlphaReachThePixels) {
  Show([&](gxFont& f) {
    f.SetFontColor(255, 0, 0, 255);
    f.SetAlign(ALIGN_LEFT, ALIGN_MIDDLE);
    f.DrawString("\xC7\xD1", 20, -100, 80);  // 한
    f.color = PackTextColor(Color(0, 255, 0, 128));
    f.DrawString("\xC7\xD1", 220, -100, 80);
  });
  const Box red = Ink(96, 0), green = Ink(40, 1);
  ASSERT_FALSE(red.Empty());
  ASSERT_FALSE(green.Empty());
  EXPECT_LT(red.x1, 200);
  EXPECT_GT(green.x0, 200);
  int peakRed = 0, peakGreen = 0, strayBlue = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      auto [r, g, b] = text->At(x, y);
      if (x < 200) peakRed = std::max(peakRed, r);
      if (x > 200) peakGreen = std::max(peakGreen, g);
      strayBlue = std::max(strayBlue, b);
    }
  EXPECT_GE(peakRed, 250);
  EXPECT_NEAR(peakGreen, 128, 8);  // half alpha over black
  EXPECT_EQ(strayBlue, 0);
}

// Whatever matrix mode and stacks the caller had, drawing text leaves them so.
TEST_F(FontScreen, DrawingLeavesTheMatrixModeAndStacksAsFound) {
  struct Snapshot {
    GLint mode = 0, mvDepth = 0, projDepth = 0;
    GLfloat mv[16] = {}, proj[16] = {};
    bool operator==(const Snapshot& o) const {
      return mode == o.mode && mvDepth == o.mvDepth && projDepth == o.projDepth &&
             std::memcmp(mv, o.mv, sizeof mv) == 0 && std::memcmp(proj, o.proj, sizeof proj) == 0;
    }
  };
  auto take = [] {
    Snapshot s;
    glGetIntegerv(GL_MATRIX_MODE, &s.mode);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &s.mvDepth);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &s.projDepth);
    glGetFloatv(GL_MODELVIEW_MATRIX, s.mv);
    glGetFloatv(GL_PROJECTION_MATRIX, s.proj);
    return s;
  };
  struct Row {
    const char* what;
    std::function<void(gxFont&)> draw;
  } const rows[] = {
      {"plain", [](gxFont& f) { f.DrawString("AB", 10, -10, 20); }},
      {"with z", [](gxFont& f) { f.DrawString("AB", 10, -10, 0.5f, 20); }},
      {"rotated", [](gxFont& f) { f.DrawString("AB", 10, 10, 20, 45, 0, 0, 1); }},
      {"icon", [](gxFont& f) { f.DrawIcon('A', 10, -10, 20); }},
  };
  for (bool fullStack : {false, true}) {
    for (GLenum mode : {GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE}) {
      for (const Row& row : rows) {
        Snapshot before, after;
        Show([&](gxFont& f) {
          glMatrixMode(GL_MODELVIEW);
          GLint depth = 0, max = 0;
          glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
          glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &max);
          const int pushes = fullStack ? max - depth : 0;
          for (int i = 0; i < pushes; ++i) {
            glPushMatrix();
            glTranslatef(1.0f, 0.0f, 0.0f);  // each level differs
          }
          glMatrixMode(mode);
          before = take();
          row.draw(f);
          after = take();
          glMatrixMode(GL_MODELVIEW);
          for (int i = 0; i < pushes; ++i) glPopMatrix();
        });
        EXPECT_TRUE(before == after) << row.what << " in mode " << mode << " full " << fullStack;
        EXPECT_EQ(after.mode, static_cast<GLint>(mode)) << row.what;
      }
    }
  }
}

TEST_F(FontScreen, RotatedTextTurnsAndSetsTheMeasuringSize) {
  float size = 0;
  Show([&](gxFont& f) {
    f.SetFontColor(255, 255, 255, 255);
    f.SetAlign(ALIGN_CENTER, ALIGN_MIDDLE);
    f.TextBounds(0, 0, "A", nullptr, nullptr);  // leaves the alignment in the stash
    // The rotated overload works in the projection's frame: y up from the bottom.
    f.DrawString(kGanada, 200, 150, 30, 90, 0, 0, 1);
    size = f.fontSize;
  });
  const Box ink = Ink();
  ASSERT_FALSE(ink.Empty());
  EXPECT_EQ(size, 30.0f);
  EXPECT_GT(ink.y1 - ink.y0, 2 * (ink.x1 - ink.x0));  // turned upright
  EXPECT_NEAR(ink.Cx(), 200, 4);
  EXPECT_NEAR(ink.Cy(), 150, 4);
}

TEST_F(FontScreen, SizesThatCannotBeDrawnDrawNothing) {
  for (float size : {0.0f, -12.0f, NAN, INFINITY, 0.1f}) {
    Show([&](gxFont& f) {
      f.SetFontColor(255, 255, 255, 255);
      f.DrawString("AB", 200, -150, size);
      f.DrawIcon('A', 200, -150, size);
    });
    EXPECT_TRUE(Ink(10).Empty()) << size;
  }
  // Very large sizes are clamped rather than wrapped into a negative 16-bit size.
  Show([&](gxFont& f) {
    f.SetFontColor(255, 255, 255, 255);
    f.DrawString("AB", 200, -150, 5000.0f);
    f.DrawString("AB", 20, -150, 40.0f);
  });
  const Box ink = Ink();
  ASSERT_FALSE(ink.Empty());
  EXPECT_LT(ink.x1, 100);  // only the drawable one
}

TEST_F(FontScreen, AnsiBytesAreDrawnWholeWhileMeasuringStopsAtTheFirstBadUtf8Byte) {
  const char bytes[] = "AB\xB0\xA1";  // "AB" then U+AC00 in code page 949
  int count = 0;
  tagGlyphPosition pos[8];
  float whole = 0, ab = 0;
  Show([&](gxFont& f) {
    f.SetFontColor(255, 255, 255, 255);
    f.SetAlign(ALIGN_LEFT, ALIGN_MIDDLE);
    f.fontSize = 40;
    count = f.TextGlyphPositions(20, 0, bytes, nullptr, pos, 8);
    whole = f.TextBounds(20, 0, bytes, nullptr, nullptr);
    ab = f.TextBounds(20, 0, "AB", nullptr, nullptr);
    f.DrawString(bytes, 20, -150, 40);
  });
  EXPECT_EQ(count, 3);
  EXPECT_EQ(pos[2].str, bytes + 2);
  EXPECT_EQ(whole, ab);
  const Box ink = Ink();
  ASSERT_FALSE(ink.Empty());
  EXPECT_GT(ink.x1 - 20, ab + 20);  // the syllable was drawn after "AB"
}

TEST_F(FontScreen, GlyphPositionsNeverWritePastTheirMaximum) {
  tagGlyphPosition pos[4];
  std::memset(pos, 0x5A, sizeof pos);
  int n = -1, none = -1;
  Show([&](gxFont& f) {
    f.SetAlign(ALIGN_LEFT, ALIGN_BASELINE);
    n = f.TextGlyphPositions(0, 0, "abcdef", nullptr, pos, 2);
    none = f.TextGlyphPositions(0, 0, "abc", nullptr, pos + 3, 0);
  });
  EXPECT_EQ(n, 2);
  EXPECT_EQ(none, 0);
  EXPECT_LT(pos[0].x, pos[1].x);
  const unsigned char* untouched = reinterpret_cast<const unsigned char*>(&pos[2]);
  for (size_t i = 0; i < 2 * sizeof(tagGlyphPosition); ++i) ASSERT_EQ(untouched[i], 0x5A) << i;
}

TEST_F(FontScreen, ACachedStringUploadsNothingMore) {
  int first = -1, second = -1;
  long long texels = -1;
  Show([&](gxFont& f) {
    const int before = f.stash->UploadCount();
    f.DrawString(kGanada, 200, -150, 33);
    first = f.stash->UploadCount() - before;
    texels = f.stash->UploadedTexels();
    f.DrawString(kGanada, 200, -150, 33);
    second = f.stash->UploadCount() - before - first;
  });
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_LT(texels, 2048LL * 2048 / 16);  // the dirty rectangle, never the whole atlas
}

struct MissingFontScreen : FontScreen {
  int Index() const override { return 20; }
  void SetUp() override {
    testing::internal::CaptureStdout();
    FontScreen::SetUp();
  }
};

TEST_F(MissingFontScreen, AFontOutsideTheListSaysSoAndDrawsNothing) {
  float advance = -1, b[4] = {1, 2, 3, 4};
  int index = 0;
  Show([&](gxFont& f) {
    f.SetFontColor(255, 255, 255, 255);
    f.DrawString("AB", 200, -150, 40);
    advance = f.TextBounds(0, 0, "AB", nullptr, b);
    index = f.fontIndex;
  });
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Could not add font normal.\n"), std::string::npos);
  EXPECT_EQ(out.find("Could not create stash."), std::string::npos);
  EXPECT_TRUE(Ink(0).Empty());
  EXPECT_EQ(advance, 0.0f);
  EXPECT_EQ(b[0], 1.0f);
  EXPECT_EQ(index, -1);
}

constexpr unsigned char kTexel[4] = {10, 200, 30, 255};

// Gives the current context a texture of that number holding one known texel.
void PlantTexture(GLuint name) {
  glBindTexture(GL_TEXTURE_2D, name);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, kTexel);
}

// The texel that texture holds in the current context; empty when the texture is gone.
std::vector<int> PlantedTexel(GLuint name) {
  if (!glIsTexture(name)) return {};
  unsigned char t[4] = {};
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, t);
  return {t[0], t[1], t[2], t[3]};
}

// A screen whose font is dropped with its device where another context is current: the texture
// of the same number in that context stays, pixels and all. The font's own texture went with its
// context when the render thread ended.
TEST(FontTexture, ADroppedFontLeavesTheSameNumberInAnotherContextAlone) {
  const struct Row {
    const char* what;
    bool onAnotherScreen;  // else on a host thread with a context of its own
  } rows[] = {
      {"dropped on a host thread with its own context current", false},
      {"dropped inside another screen's frame", true},
  };
  const std::vector<int> planted(std::begin(kTexel), std::end(kTexel));
  for (const Row& row : rows) {
    std::unique_ptr<RenderTask> ownerTask;  // outlives the screen that draws it
    auto owner = std::make_unique<Hosted>(64, 64);
    ASSERT_TRUE(owner->Ready()) << row.what;
    {
      auto lock = owner->host.LockUi();
      ownerTask = std::make_unique<RenderTask>(owner->host.GetDC());
    }
    gxFont* font = nullptr;
    GLint name = 0, scratchName = 0;
    bool scratchGone = false;
    ASSERT_TRUE(ownerTask->Run([&] {
      font = gxFont_Create(owner->host.Get(), 0);
      glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);  // the atlas leaves its new texture bound
      {
        const gxFont scratch(0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &scratchName);
      }
      scratchGone = !glIsTexture(static_cast<GLuint>(scratchName));
    })) << row.what;
    ASSERT_NE(font, nullptr) << row.what;
    ASSERT_GT(name, 0) << row.what;
    ASSERT_GT(scratchName, name) << row.what;
    EXPECT_TRUE(scratchGone) << row.what << ": a font that goes in its own context deletes there";

    std::vector<int> before, after;
    const auto dropHere = [&] {
      PlantTexture(static_cast<GLuint>(name));
      before = PlantedTexel(static_cast<GLuint>(name));
      owner->host.Delete_GL();  // the device goes, and its font with it, on this thread
      after = PlantedTexel(static_cast<GLuint>(name));
    };
    if (row.onAnotherScreen) {
      std::unique_ptr<RenderTask> otherTask;
      Hosted other(64, 64);
      ASSERT_TRUE(other.Ready()) << row.what;
      {
        auto lock = other.host.LockUi();
        otherTask = std::make_unique<RenderTask>(other.host.GetDC());
      }
      ASSERT_TRUE(otherTask->Run(dropHere)) << row.what;
      other.host.Delete_GL();
    } else {
      TestWindow window(16, 16, nullptr);
      ThreadGlContext context(window.hwnd);
      ASSERT_TRUE(context.current()) << row.what;
      dropHere();
    }
    EXPECT_EQ(before, planted) << row.what;
    EXPECT_EQ(after, planted) << row.what << ": texture " << name << " of the other context";
  }
}

TEST(TextColour, PackingKeepsTheLowByteOfEachChannel) {
  EXPECT_EQ(PackTextColor(255, 0, 0, 128), 0x800000FFu);
  EXPECT_EQ(PackTextColor(266, 0, 0, 255) & 0xFF, 10u);
  const unsigned int c = PackTextColor(255, 0, 0, 128);
  unsigned char bytes[4];
  std::memcpy(bytes, &c, 4);
  EXPECT_EQ(bytes[0], 255);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[2], 0);
  EXPECT_EQ(bytes[3], 128);

  struct Row {
    float value;
    unsigned int low;
  } const rows[] = {{300.7f, 44},
                    {255.9f, 255},
                    {-1.0f, 255},
                    {-0.5f, 0},
                    {1e10f, static_cast<unsigned int>(10000000000ULL & 0xFF)},
                    {-1e10f, static_cast<unsigned int>((-10000000000LL) & 0xFF)},
                    {NAN, 0},
                    {INFINITY, 0},
                    {-INFINITY, 0}};
  for (const Row& r : rows) EXPECT_EQ(PackTextColor(Color(r.value, 0, 0, 0)), r.low) << r.value;
  EXPECT_EQ(PackTextColor(Color(1, 2, 3, 4)), 0x04030201u);
}

TEST(TextAnsi, BrokenCodePageBytesAreSubstitutedWithoutReadingPastTheString) {
  struct Row {
    const char* what;
    std::string in;
    std::string out;
  } const rows[] = {
      {"empty", "", ""},
      {"ASCII", "AB", "AB"},
      {"Hangul", "\xB0\xA1\xB3\xAA", "\xEA\xB0\x80\xEB\x82\x98"},
      {"lead byte cut off at the end", "A\xB0", "A?"},
      {"lead byte before a byte that cannot trail", "\xB0 A", "? A"},
      {"lead and trail of the extended set",
       "\xB0"
       "A",
       "\xEC\xBA\x9A"},
      {"unmapped pair", "\xC9\x41", "?"},
      {"stray 0x80",
       "\x80"
       "B",
       "?B"},
  };
  for (const Row& row : rows) {
    // An exact-size heap copy: ASan reports any read past its NUL.
    char* in = static_cast<char*>(std::malloc(row.in.size() + 1));
    std::memcpy(in, row.in.c_str(), row.in.size() + 1);
    char* out = gxFont::ANSItoUTF8(in);
    ASSERT_NE(out, nullptr) << row.what;
    EXPECT_EQ(std::string(out), row.out) << row.what;
    std::free(out);
    std::free(in);
  }
}

}  // namespace

namespace {

struct IconFontScreen : FontScreen {
  int Index() const override { return FONT_IconFontIcons; }
};

// Icons are drawn by code point; forms the decoder refuses draw nothing.
TEST_F(IconFontScreen, IconsDrawByCodePointAndRefusedFormsDrawNothing) {
  struct Row {
    const char* what;
    int codepoint;
    bool ink;
  } const rows[] = {
      {"icon in the private use area", 0xF000, true},
      {"surrogate", 0xD800, false},
      {"above U+10FFFF (five bytes)", 0x110000, false},
      {"six-byte form", 0x7FFFFFFF, false},
      {"negative", -5, false},
  };
  for (const Row& row : rows) {
    Show([&](gxFont& f) {
      f.SetFontColor(255, 255, 255, 255);
      f.DrawIcon(row.codepoint, 200, -150, 64);
    });
    const Box ink = Ink();
    if (row.ink) {
      ASSERT_FALSE(ink.Empty()) << row.what;
      EXPECT_NEAR(ink.Cx(), 200, 6) << row.what;
      EXPECT_NEAR(ink.Cy(), 150, 8) << row.what;
    } else {
      EXPECT_TRUE(ink.Empty()) << row.what;
    }
  }
}

}  // namespace
