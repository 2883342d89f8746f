// Images: loaded from real files, drawn on a real screen and read back from its pixels; their
// uploads counted; their fading; and the image objects' file loaders against hostile files.
#include <GL/glew.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <future>
#include <limits>
#include <memory>
#include <random>

#include "gl_object.h"
#include "gl_test_host.h"
#include "gx_image.h"
#include "gx_image_api.h"
#include "image_decoder.h"
#include "image_files.h"

// Every texture upload of this process: the toolkit linked into this binary calls this
// definition, which hands the call on to the GL library's own.
static std::atomic<int> g_uploads{0};
// Takes the GL function's exact name and C linkage, so the dynamic linker binds calls to this
// definition first. The count covers the whole process, whatever the thread, target or mip level,
// so tests compare a reading taken before with one taken after and don't rely on its absolute
// value.
extern "C" void glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width,
                             GLsizei height, GLint border, GLenum format, GLenum type,
                             const void* pixels) {
  using Fn = void (*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*);
  // RTLD_NEXT looks for the next definition after this one in the search order; a plain lookup of
  // the name could find this function again and recurse without end. The static is filled on the
  // first call only.
  static const Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "glTexImage2D"));
  g_uploads.fetch_add(1);
  real(target, level, internalformat, width, height, border, format, type, pixels);
}

namespace {

using Rgb = std::tuple<int, int, int>;

// Runs in the widget pass (render thread, context current, alpha blending on): a one-shot task,
// then the per-frame paint. Both are set under the screen's UI lock.
class PaintWidget : public Widget {
 public:
  explicit PaintWidget(Widget* parent) : Widget(parent) {}
  void Draw(double) override {
    // The task goes first and is then cleared, so it runs in one frame only, while paint stays and
    // runs in every later frame until another replaces it.
    if (task) {
      task();
      task = nullptr;
    }
    if (paint) paint();
  }
  std::function<void()> task;
  std::function<void()> paint;
};

// Opens a 200 x 80 screen with a painter that draws test content and a probe that reads pixels
// back. Draw calls take y negated while the probe counts rows down from the top: a 20 x 20 draw at
// (10, -10) covers columns and rows 10 to 29 as the probe sees them.
struct ImageScreen : ::testing::Test {
  Hosted h{200, 80};
  std::unique_ptr<PaintWidget> painter;
  std::unique_ptr<ProbeWidget> probe;
  ScratchDir dir;

  void SetUp() override {
    ASSERT_TRUE(h.Ready());
    auto lock = h.host.LockUi();
    painter = std::make_unique<PaintWidget>(h.host.GetDC());
    probe = std::make_unique<ProbeWidget>(h.host.GetDC());
  }
  // Runs before the fixture's members are destroyed, so the screen stops while painter and probe
  // still exist. Left to the destructors, the widgets would go first, since h is declared ahead of
  // them and dies last.
  void TearDown() override { h.host.Delete_GL(); }  // before the widgets it draws go

  // Runs fn on the render thread inside a frame and waits for it.
  void OnRenderThread(std::function<void()> fn) {
    std::promise<void> done;
    {
      auto lock = h.host.LockUi();
      painter->task = [&] {
        fn();
        done.set_value();
      };
    }
    // The lock is already released here, because the inner scope has ended; holding it through the
    // wait could keep the render thread from reaching the task. The time limit turns a stuck frame
    // into a failure. ASSERT leaves only this helper, not the test that called it, so callers
    // check their own results.
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
  }
  void Paint(std::function<void()> fn) {
    auto lock = h.host.LockUi();
    painter->paint = std::move(fn);
  }
  // Loads on whichever thread calls it. That choice matters: with a GL context current the image
  // gets its texture name at load, without one its texture stays 0 until a draw.
  gxImage* LoadHere(const std::string& path) { return gxImage_Load_Image(h.host.Get(), path); }
  gxImage* LoadOnRenderThread(const std::string& path) {
    // Stays null if the task doesn't run in time, which the callers' ASSERT_NE on the image then
    // reports.
    gxImage* image = nullptr;
    OnRenderThread([&] { image = LoadHere(path); });
    return image;
  }
  std::string SolidPng(const std::string& name, Rgba colour) {
    const std::string path = dir.File(name);
    // {4, colour} makes four copies of the colour, one for each pixel of the 2 x 2 picture. EXPECT
    // is used because ASSERT can't stand in a function that returns a value.
    EXPECT_TRUE(WritePng(path, 2, 2, {PNG_COLOR_TYPE_RGBA, 8, RgbRows({4, colour}, true)}));
    return path;
  }
  void ExpectColour(int x, int y, Rgb want, const std::string& what) {
    const auto [r, g, b] = probe->At(x, y);
    // A difference of up to 3 a channel passes, which leaves room for rounding in filtering and
    // blending but still tells 127 from 0 or 255.
    EXPECT_NEAR(r, std::get<0>(want), 3) << what << " at " << x << "," << y;
    EXPECT_NEAR(g, std::get<1>(want), 3) << what << " at " << x << "," << y;
    EXPECT_NEAR(b, std::get<2>(want), 3) << what << " at " << x << "," << y;
  }
};

TEST_F(ImageScreen, FourColoursShowUprightFromEveryKindOfFile) {
  struct Row {
    const char* what;
    std::function<bool(const std::string&)> write;
    int bpp;
  };
  const std::vector<Row> rows = {
      {"24-bit PNG",
       [](const std::string& p) {
         return WritePng(p, kPicW, kPicH, {PNG_COLOR_TYPE_RGB, 8, RgbRows(FourColours(), false)});
       },
       24},
      {"32-bit PNG",
       [](const std::string& p) {
         return WritePng(p, kPicW, kPicH, {PNG_COLOR_TYPE_RGBA, 8, RgbRows(FourColours(), true)});
       },
       32},
      {"24-bit BMP",
       [](const std::string& p) { return WriteBytes(p, MakeBmp(kPicW, kPicH, 24, FourColours())); },
       24},
      {"32-bit BMP",
       [](const std::string& p) { return WriteBytes(p, MakeBmp(kPicW, kPicH, 32, FourColours())); },
       32},
  };
  std::vector<gxImage*> images;
  for (size_t i = 0; i < rows.size(); ++i) {
    // The name has no extension, so the loader has to recognise the format from the file's
    // contents.
    const std::string path = dir.File("picture" + std::to_string(i));
    ASSERT_TRUE(rows[i].write(path)) << rows[i].what;
    images.push_back(LoadOnRenderThread(path));
    ASSERT_NE(images.back(), nullptr) << rows[i].what;
    EXPECT_EQ(images.back()->bpp, rows[i].bpp) << rows[i].what;
    // Both depths give the same size: three 24-bit pixels take 9 bytes, padded to 12, and three
    // 32-bit pixels take exactly 12.
    EXPECT_EQ(images.back()->pixels.size(), 24u) << rows[i].what;  // two rows of 12 bytes
    EXPECT_NE(images.back()->texture, 0u) << rows[i].what;         // named at load
  }
  // Each picture 11 times its size, so a pixel's centre falls on a texel's centre.
  const int kScale = 11;
  // Pictures are 33 pixels wide and start every 44, at 4, 48, 92 and 136, so 11 black columns part
  // them and the last ends at column 168, inside the 200.
  auto left = [](size_t i) { return 4 + 44 * static_cast<int>(i); };
  Paint([&] {
    for (size_t i = 0; i < images.size(); ++i)
      gxImage_DrawImage(images[i], left(i), -4, kPicW * kScale, kPicH * kScale);
  });
  ASSERT_TRUE(probe->Fresh());
  for (size_t i = 0; i < rows.size(); ++i) {
    for (int y = 0; y < kPicH; ++y) {
      for (int x = 0; x < kPicW; ++x) {
        // The colours are indexed row by row from the top, as the probe counts, so a picture
        // uploaded upside down would fail here. The first sample lies at 4 + 5 = 9, the middle of
        // the 11 columns from 4 to 14.
        const Rgba& c = FourColours()[static_cast<size_t>(y) * kPicW + x];
        ExpectColour(left(i) + x * kScale + kScale / 2, 4 + y * kScale + kScale / 2,
                     Rgb{c.r, c.g, c.b}, rows[i].what);
      }
    }
    // The picture covers rows 4 to 25, so row 28 must still be black; a draw that was too tall or
    // shifted down would colour it.
    ExpectColour(left(i) + 16, 4 + kPicH * kScale + 2, Rgb{0, 0, 0}, rows[i].what);  // below
  }
}

TEST_F(ImageScreen, CentredDrawsLoseTheOddPixel) {
  gxImage* image = LoadOnRenderThread(SolidPng("white.png", {255, 255, 255, 255}));
  ASSERT_NE(image, nullptr);
  // Half of 5 is cut to 2 and applied on both sides of the centre, so the edges lie at 98 and 102
  // and only four columns, 98 to 101, are filled. Rows 38 to 41 follow in the same way. The checks
  // below take the corner pixels and their neighbours just outside.
  Paint([&] { gxImage_DrawImageCenter(image, 100, -40, 5, 5); });  // x 98..102, y -42..-38
  ASSERT_TRUE(probe->Fresh());
  const Rgb white{255, 255, 255}, black{0, 0, 0};
  ExpectColour(98, 38, white, "left top");
  ExpectColour(101, 41, white, "right bottom");
  ExpectColour(97, 40, black, "left of it");
  ExpectColour(102, 40, black, "the fifth column");
  ExpectColour(100, 37, black, "above it");
  ExpectColour(100, 42, black, "the fifth row");
}

TEST_F(ImageScreen, ImagesUploadOnceAndThoseLoadedWithoutContextGetTexturesOfTheirOwn) {
  // Loaded on this thread, where no context is current: no texture names yet.
  gxImage* red = LoadHere(SolidPng("red.png", {255, 0, 0, 255}));
  gxImage* blue = LoadHere(SolidPng("blue.png", {0, 0, 255, 255}));
  ASSERT_NE(red, nullptr);
  ASSERT_NE(blue, nullptr);
  EXPECT_EQ(red->texture, 0u);
  EXPECT_EQ(blue->texture, 0u);

  // Read after both loads and before the first draw, so that the difference at the end holds just
  // what drawing uploaded.
  const int before = g_uploads.load();
  Paint([&] {
    gxImage_DrawImage(red, 10, -10, 20, 20);
    gxImage_DrawImage(blue, 40, -10, 20, 20);
  });
  // Two reads make the painter run in more than one frame, so an upload repeated on each draw
  // would push the count above 2.
  ASSERT_TRUE(probe->Fresh());
  ASSERT_TRUE(probe->Fresh());
  // Sharing texture 0, both would show the picture uploaded last.
  ExpectColour(20, 20, Rgb{255, 0, 0}, "red");
  ExpectColour(50, 20, Rgb{0, 0, 255}, "blue");
  EXPECT_NE(red->texture, 0u);
  EXPECT_NE(blue->texture, 0u);
  EXPECT_NE(red->texture, blue->texture);
  EXPECT_TRUE(red->uploaded);
  EXPECT_EQ(g_uploads.load() - before, 2);  // one each, however many frames drew them
}

TEST_F(ImageScreen, AnEmptyImageDrawsNothingAndUploadsNothing) {
  // A file that can't be read still yields an image object, with no size and no pixels. Null is
  // kept for a screen that isn't registered, so a caller can't take a non-null result as proof
  // that the file was decoded.
  gxImage* empty = LoadOnRenderThread(dir.File("missing.png"));
  ASSERT_NE(empty, nullptr);  // still made and registered
  EXPECT_EQ(empty->width, 0);
  EXPECT_EQ(empty->height, 0);
  EXPECT_EQ(empty->bpp, 0);
  EXPECT_TRUE(empty->pixels.empty());
  // A text file under an image's name decodes to nothing as well.
  ASSERT_TRUE(WriteBytes(dir.File("notes.png"), {'n', 'o', 't', 'e', 's'}));
  gxImage* text = LoadOnRenderThread(dir.File("notes.png"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->width, 0);

  const int before = g_uploads.load();
  Paint([&] {
    glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
    // The green ground makes a stray draw visible: an untextured block would turn the sampled
    // points magenta, and a black one would show as well.
    GlRender::DrawFilledRectangle(0, 0, 200, 80);
    glColor4f(1.0f, 0.0f, 1.0f, 1.0f);  // what a block drawn without a texture would show
    gxImage_DrawImage(empty, 10, -10, 50, 50);
    gxImage_DrawImageCenter(text, 100, -40, 50, 50);
    // A null image is accepted too. It is drawn where the empty one was, so the sample at (30, 30)
    // covers both.
    gxImage_DrawImage(nullptr, 10, -10, 50, 50);
  });
  ASSERT_TRUE(probe->Fresh());
  ExpectColour(30, 30, Rgb{0, 255, 0}, "under the empty image");
  ExpectColour(100, 40, Rgb{0, 255, 0}, "under the undecodable one");
  EXPECT_EQ(g_uploads.load(), before);
  EXPECT_FALSE(empty->uploaded);
}

TEST_F(ImageScreen, OnlyScreensOfTheRegistryLoadImages) {
  // The file itself is valid, so the null result comes from the screen argument alone.
  EXPECT_EQ(gxImage_Load_Image(nullptr, SolidPng("a.png", {1, 2, 3, 255})), nullptr);
  // Constructing a screen object doesn't enter it in the registry; its address is as unusable for
  // loading as null.
  gxGL unregistered;
  EXPECT_EQ(gxImage_Load_Image(&unregistered, SolidPng("a.png", {1, 2, 3, 255})), nullptr);
}

TEST_F(ImageScreen, OpacityShowsOnlyBeforeTheFirstDraw) {
  gxImage* faded = LoadOnRenderThread(SolidPng("white.png", {255, 255, 255, 255}));
  gxImage* drawn = LoadOnRenderThread(SolidPng("white.png", {255, 255, 255, 255}));
  ASSERT_NE(faded, nullptr);
  ASSERT_NE(drawn, nullptr);
  // Drawing this image alone uploads it at full alpha, while the other one stays without an upload
  // until after its opacity has changed.
  Paint([&] { gxImage_DrawImage(drawn, 40, -10, 20, 20); });
  ASSERT_TRUE(probe->Fresh());
  // No lock is needed here, as no paint function refers to this image yet. The other image is
  // being drawn in every frame, so its bytes are changed under the UI lock.
  gxImage_SetOpacity(faded, 50);
  {
    auto lock = h.host.LockUi();
    gxImage_SetOpacity(drawn, 0);  // after its upload: the stored bytes change, the texture not
  }
  EXPECT_EQ(drawn->pixels[3], 0);
  Paint([&] {
    gxImage_DrawImage(faded, 10, -10, 20, 20);
    gxImage_DrawImage(drawn, 40, -10, 20, 20);
  });
  ASSERT_TRUE(probe->Fresh());
  // 255 at 50 percent is 127.5, stored as 127, and white blended at that alpha over black gives
  // 127 in each channel.
  ExpectColour(20, 20, Rgb{127, 127, 127}, "half faded over black");
  ExpectColour(50, 20, Rgb{255, 255, 255}, "faded after its first draw");
}

// An image of width x height pixels whose every byte is its index, alpha 255 in 32 bits.
std::unique_ptr<gxImage> Bytes(int width, int height, int bpp) {
  auto image = std::make_unique<gxImage>();
  image->width = width;
  image->height = height;
  image->bpp = bpp;
  // Rows include their padding: 5 pixels of 24 bits are 15 bytes, rounded up to 16, so three rows
  // take 48. The pictures made here stay below 256 bytes, so no index wraps when it is cut to a
  // byte.
  image->pixels.resize(DibRowBytes(width, bpp) * height);
  for (size_t i = 0; i < image->pixels.size(); ++i)
    image->pixels[i] = (bpp == 32 && i % 4 == 3) ? 255 : static_cast<uint8_t>(i);
  return image;
}

TEST(ImageOpacity, ScalesAlphaWithinZeroToHundredPercent) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    const char* what;
    std::vector<double> percents;
    int alpha;
  };
  const std::vector<Row> rows = {
      {"half, truncated", {50}, 127},
      {"calls compound", {50, 50}, 63},
      {"a hundred keeps it", {100}, 255},
      {"nought clears it", {0}, 0},
      {"above a hundred is a hundred", {250}, 255},  // would wrap to 125
      {"below nought is nought", {-50}, 0},          // would wrap to 129
      {"not a number changes nothing", {nan}, 255},
  };
  for (const Row& row : rows) {
    auto image = Bytes(3, 2, 32);
    const std::vector<uint8_t> before = image->pixels;
    // Each call scales the alpha already stored, not the original one: two calls of 50 take 255 to
    // 127 and then to 63, dropping the fraction each time.
    for (double p : row.percents) gxImage_SetOpacity(image.get(), p);
    for (size_t i = 0; i < before.size(); ++i) {
      if (i % 4 == 3)
        EXPECT_EQ(image->pixels[i], row.alpha) << row.what << ", byte " << i;
      else
        EXPECT_EQ(image->pixels[i], before[i]) << row.what << ", colour byte " << i;
    }
  }

  // 24-bit rows have no alpha: 5 x 3 pixels in 48 bytes, where four bytes a pixel would reach 60.
  auto bgr = Bytes(5, 3, 24);
  const std::vector<uint8_t> before = bgr->pixels;
  gxImage_SetOpacity(bgr.get(), 50);
  EXPECT_EQ(bgr->pixels, before);
  // An image without pixels and a null pointer must both simply return; there is nothing to
  // compare afterwards.
  auto empty = std::make_unique<gxImage>();
  gxImage_SetOpacity(empty.get(), 50);
  gxImage_SetOpacity(nullptr, 50);
}

// An object in a state that shows whether a loader touched it.
struct Marked {
  GlObject object;
  Marked() {
    object.pixels = {1, 2, 3};
    object.imageWidth = 7;
    object.imageHeight = 9;
  }
  // Compares all three fields, so a loader that writes a size before it refuses the pixels is
  // caught too. No real load can look like this, since a 7 x 9 picture doesn't fit in three bytes.
  bool Untouched() const {
    return object.pixels == std::vector<unsigned char>{1, 2, 3} && object.imageWidth == 7 &&
           object.imageHeight == 9;
  }
};

TEST(ImageObjectLoaders, BmpLoaderChecksEveryHeaderField) {
  using Bytes = std::vector<uint8_t>;
  using Edit = std::function<void(Bytes&)>;
  const Bytes bmp24 = MakeBmp(kPicW, kPicH, 24, FourColours());
  const Bytes bmp32 = MakeBmp(kPicW, kPicH, 32, FourColours());
  // These helpers return edits that capture their arguments by value, because the edits run long
  // after the helper has returned.
  auto field32 = [](size_t at, uint32_t v) -> Edit { return [=](Bytes& b) { Put32(b, at, v); }; };
  auto field16 = [](size_t at, uint16_t v) -> Edit { return [=](Bytes& b) { Put16(b, at, v); }; };
  auto cut = [](size_t n) -> Edit { return [=](Bytes& b) { b.resize(n); }; };
  // Colour masks (red, green, blue) between the info header and the pixels of a 32-bit file.
  auto masks = [](uint32_t r, uint32_t g, uint32_t b) -> Edit {
    return [=](Bytes& f) {
      Bytes m(12);
      Put32(m, 0, r);
      Put32(m, 4, g);
      Put32(m, 8, b);
      // The 12 mask bytes push the pixels back, so the pixel offset must become 54 + 12 = 66, and
      // compression 3 announces the masks. Without both changes the file would fail for another
      // reason than the masks under test.
      f.insert(f.begin() + 54, m.begin(), m.end());
      Put32(f, 10, 66);
      Put32(f, 30, 3);
    };
  };
  struct Row {
    const char* what;
    const Bytes* base;
    Edit edit;
    bool loads;
  };
  const std::vector<Row> rows = {
      {"a 24-bit file", &bmp24, nullptr, true},
      {"a 32-bit file", &bmp32, nullptr, true},
      {"an image-size field of 0", &bmp24, field32(34, 0), true},
      {"pixels after a gap", &bmp24,
       [](Bytes& b) {
         // Six filler bytes go in after the 54-byte header and the offset moves to 60 to match, so
         // a loader that assumed pixels at 54 would return filler.
         b.insert(b.begin() + 54, 6, 0xEE);
         Put32(b, 10, 60);
       },
       true},
      {"32 bits with plain colour masks", &bmp32, masks(0xFF0000, 0xFF00, 0xFF), true},
      {"32 bits with masks that reorder the bytes", &bmp32, masks(0xFF, 0xFF00, 0xFF0000), false},
      {"masks on a 24-bit file", &bmp24, masks(0xFF0000, 0xFF00, 0xFF), false},
      {"no BM", &bmp24, [](Bytes& b) { b[0] = 'P'; }, false},
      {"53 bytes", &bmp24, cut(53), false},
      {"54 bytes claiming 2^31 bytes of pixels", &bmp24,
       [](Bytes& b) {
         // No pixel bytes remain after the header, and 2^31 turns negative if read as a signed
         // 32-bit number. The claimed size has to be held against the file's real length.
         b.resize(54);
         Put32(b, 34, 0x80000000u);
       },
       false},
      {"an image-size field one byte long", &bmp24, field32(34, 25), false},
      {"an image-size field one byte short", &bmp24, field32(34, 23), false},
      {"pixels cut short", &bmp24, cut(54 + 23), false},
      {"top-down rows", &bmp24, field32(22, static_cast<uint32_t>(-2)), false},
      {"negative width", &bmp24, field32(18, static_cast<uint32_t>(-3)), false},
      {"zero width", &bmp24, field32(18, 0), false},
      {"zero height", &bmp24, field32(22, 0), false},
      {"a width of 2^30", &bmp24, field32(18, 1u << 30), false},
      {"a height of 100000 with its image size", &bmp24,
       [](Bytes& b) {
         // The two fields agree with each other, as 100000 rows of 12 bytes are 1200000, but the
         // file holds only 24 bytes of pixels. Comparing header fields among themselves isn't
         // enough.
         Put32(b, 22, 100000);
         Put32(b, 34, 1200000);
       },
       false},
      {"8 bits a pixel", &bmp24, field16(28, 8), false},
      {"16 bits a pixel", &bmp24, field16(28, 16), false},
      {"0 bits a pixel", &bmp24, field16(28, 0), false},
      {"run-length compression", &bmp24, field32(30, 1), false},
      {"a pixel offset inside the header", &bmp24, field32(10, 20), false},
      {"a pixel offset past the end", &bmp24, field32(10, 1000), false},
      {"a pixel offset of 2^32 - 1", &bmp24, field32(10, 0xFFFFFFFFu), false},
      {"a 12-byte core header", &bmp24, field32(14, 12), false},
      {"an info header longer than the file", &bmp24, field32(14, 1000), false},
      {"no planes", &bmp24, field16(26, 0), false},
  };
  ScratchDir dir;
  const std::string path = dir.File("hostile.bmp");
  for (const Row& row : rows) {
    // A fresh copy for each row, so that one row's edit doesn't carry over into the next.
    Bytes file = *row.base;
    if (row.edit) row.edit(file);
    ASSERT_TRUE(WriteBytes(path, file)) << row.what;
    Marked m;
    GlRender::GlLoadTextureBmp(path.c_str(), &m.object);
    if (!row.loads) {
      EXPECT_TRUE(m.Untouched()) << row.what;
      continue;
    }
    EXPECT_EQ(m.object.imageWidth, kPicW) << row.what;
    EXPECT_EQ(m.object.imageHeight, kPicH) << row.what;
    // The rows as the file stores them, bottom row first with their padding.
    const size_t offset = file[10] | file[11] << 8;
    // ASSERT rather than EXPECT: the comparison below reads as many file bytes as there are pixel
    // bytes and would run past the file's end if the object held more.
    ASSERT_EQ(m.object.pixels.size(), file.size() - offset) << row.what;
    EXPECT_TRUE(std::equal(m.object.pixels.begin(), m.object.pixels.end(), file.begin() + offset))
        << row.what;
  }

  // Random headers and bodies: whatever loads holds whole rows for the size it states.
  std::mt19937 random(42);
  // The generator has a fixed seed, so a failing index names the same file on the next run. Even
  // rounds use random bytes behind a valid BM; odd rounds change one byte from 10 to 39, so most
  // of the header stays plausible and the later checks are reached too.
  for (int i = 0; i < 500; ++i) {
    Bytes file(54 + random() % 64);
    for (uint8_t& b : file) b = static_cast<uint8_t>(random());
    file[0] = 'B';
    file[1] = 'M';
    if (i % 2) {  // a valid file with one header byte changed
      file = bmp24;
      file[10 + random() % 30] = static_cast<uint8_t>(random());
    }
    ASSERT_TRUE(WriteBytes(path, file));
    Marked m;
    GlRender::GlLoadTextureBmp(path.c_str(), &m.object);
    // Refusal is a correct answer to a random file, so only files that loaded are examined.
    if (m.Untouched()) continue;
    const int bits = file[28];
    EXPECT_GE(m.object.pixels.size(), DibRowBytes(m.object.imageWidth, bits) * m.object.imageHeight)
        << "random file " << i;
  }

  Marked m;
  GlRender::GlLoadTextureBmp(dir.File("missing.bmp").c_str(), &m.object);
  GlRender::GlLoadTextureBmp(nullptr, &m.object);
  EXPECT_TRUE(m.Untouched());
  // The path still holds the last file of the loop. With no object to fill, returning is all that
  // is asked.
  GlRender::GlLoadTextureBmp(path.c_str(), nullptr);
}

TEST(ImageObjectLoaders, DecodingLoaderFillsTheObjectOrLeavesItAlone) {
  ScratchDir dir;
  const std::string png = dir.File("four.png");
  ASSERT_TRUE(WritePng(png, kPicW, kPicH, {PNG_COLOR_TYPE_RGBA, 8, RgbRows(FourColours(), true)}));
  Marked m;
  GlRender::GlLoadTexturePng(png.c_str(), &m.object);
  EXPECT_EQ(m.object.imageWidth, kPicW);
  EXPECT_EQ(m.object.imageHeight, kPicH);
  // Three pixels by two rows at four bytes each; 32-bit rows need no padding.
  ASSERT_EQ(m.object.pixels.size(), 24u);
  // Bottom row first, BGRA: the bottom-left pixel is blue.
  EXPECT_EQ((std::vector<unsigned char>(m.object.pixels.begin(), m.object.pixels.begin() + 4)),
            (std::vector<unsigned char>{255, 0, 0, 255}));

  // Only half of PNG's eight-byte signature, so the file exists and starts plausibly but can't be
  // decoded.
  ASSERT_TRUE(WriteBytes(dir.File("broken.png"), {0x89, 'P', 'N', 'G'}));
  for (const std::string& bad : {dir.File("broken.png"), dir.File("missing.png")}) {
    Marked untouched;
    GlRender::GlLoadTexturePng(bad.c_str(), &untouched.object);
    EXPECT_TRUE(untouched.Untouched()) << bad;
  }
  GlRender::GlLoadTexturePng(png.c_str(), nullptr);
}

}  // namespace
