// Text drawing on the render thread's path. A pbuffer GL context stands in for a screen; the
// process's operator new counts allocations so the cached caption can show that it makes none.
#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "font_internal.h"
#include "gx_font.h"
#include "text_stash.h"
#include "win32.h"

namespace {
// Counts calls to operator new in the whole process. Blocks taken straight from malloc don't add
// to it. Benchmarks read it before and after a single call and report the difference, so it is
// never reset.
std::atomic<long> g_allocations{0};
}  // namespace

// GCC sees malloc behind a replaced operator new and free behind delete as a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
  // Relaxed order is enough: the count needs to be atomic but orders no other memory.
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like a failure here, so a request for zero bytes
  // asks for one.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Blocks come from malloc above, so both forms of delete have to hand them back with free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// A current GL context on a small pbuffer for the whole run.
bool MakeContext() {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return false;
  // Attribute and value pairs, ended by None. No alpha bits are requested: the blend function set
  // below reads only the source's alpha.
  const int attrs[] = {GLX_DRAWABLE_TYPE,
                       GLX_PBUFFER_BIT,
                       GLX_RENDER_TYPE,
                       GLX_RGBA_BIT,
                       GLX_RED_SIZE,
                       8,
                       GLX_GREEN_SIZE,
                       8,
                       GLX_BLUE_SIZE,
                       8,
                       None};
  int n = 0;
  GLXFBConfig* configs = glXChooseFBConfig(dpy, DefaultScreen(dpy), attrs, &n);
  if (!configs || n == 0) return false;
  const int pb[] = {GLX_PBUFFER_WIDTH, 640, GLX_PBUFFER_HEIGHT, 480, None};
  GLXPbuffer surface = glXCreatePbuffer(dpy, configs[0], pb);
  GLXContext ctx = glXCreateNewContext(dpy, configs[0], GLX_RGBA_TYPE, nullptr, True);
  // Frees the array only once the pbuffer and the context have been created from its first entry.
  XFree(configs);
  if (!ctx || !glXMakeContextCurrent(dpy, surface, surface, ctx)) return false;
  glViewport(0, 0, 640, 480);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // One unit is one pixel with the origin at the bottom left, so the captions drawn at 320, 240
  // sit at the centre of the 640 x 480 surface.
  glOrtho(0, 640, 0, 480, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  return true;
}

// Converts in two passes: the first call only measures, the second writes. A length of -1 makes
// both include the terminating NUL, so u"AB" gives n = 3 and the last resize trims the string to 2
// bytes.
std::string FromUtf16(UINT codePage, const char16_t* text) {
  const int n = WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(codePage, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n) - 1);
  return out;
}
std::string ToAnsi(const char16_t* text) { return FromUtf16(CP_ACP, text); }
std::string Utf8(const char16_t* text) { return FromUtf16(CP_UTF8, text); }

// 40 characters: 34 syllables and 6 spaces, as a panel caption.
const char16_t kCaption[] =
    u"영상감시 채널관리 녹화재생 원격설정 화면분할 실시간영상보기 주간녹화일정표";
static_assert(sizeof(kCaption) / sizeof(kCaption[0]) == 41, "40 characters and the NUL");

constexpr int kCaptionGlyphs = 40;  // a space draws a blank quad too

// The allocation and upload figures belong to one call measured outside the timed loop, so they
// are reported as they are. The glyph rate is 40 per iteration divided by the elapsed time.
void ReportCaption(benchmark::State& state, long allocations, int uploads) {
  state.counters["glyphs/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kCaptionGlyphs, benchmark::Counter::kIsRate);
  state.counters["allocs/call"] = static_cast<double>(allocations);
  state.counters["uploads/call"] = static_cast<double>(uploads);
}

// Draws once to fill the atlas, then counts one warm call, then times the loop. Without that first
// draw the counts would include rasterising and uploading the glyphs.
void BM_CachedCaption_DrawString(benchmark::State& state) {
  gxFont font(FONT_NanumGothic);
  font.SetFontColor(255, 255, 255, 255);
  const std::string caption = ToAnsi(kCaption);
  font.DrawString(caption, 320, 240, 24);  // into the atlas
  glFinish();
  // Allocations and uploads of one call, the by-value argument made before counting.
  std::string arg = caption;
  const int uploadsBefore = font.stash->UploadCount();
  const long before = g_allocations.load();
  // Moving the prepared copy keeps its allocation out of the count; the timed loop passes the
  // caption itself and so pays for a copy each time.
  font.DrawString(std::move(arg), 320, 240, 24);
  const long allocations = g_allocations.load() - before;
  const int uploads = font.stash->UploadCount() - uploadsBefore;
  for (auto _ : state) font.DrawString(caption, 320, 240, 24);  // includes the argument's copy
  // Runs after the loop has stopped the clock, so the timing covers issuing the draws and not
  // waiting for them to finish.
  glFinish();
  ReportCaption(state, allocations, uploads);
}
BENCHMARK(BM_CachedCaption_DrawString);

// Baseline: the same glyphs laid out and batched from UTF-8, without conversion or matrices.
void BM_CachedCaption_StashOnly(benchmark::State& state) {
  // The font is here for its stash; the size, font and alignment are written straight into the
  // stash's state, bypassing DrawString.
  gxFont font(FONT_NanumGothic);
  const std::string utf8 = Utf8(kCaption);
  TextStash* s = font.stash;
  s->state.size = 24;
  s->state.font = font.fontIndex;
  s->state.align = ALIGN_CENTER | ALIGN_MIDDLE;
  s->DrawText(320, 240, utf8.c_str());
  glFinish();
  const long before = g_allocations.load();
  s->DrawText(320, 240, utf8.c_str());
  const long allocations = g_allocations.load() - before;
  for (auto _ : state) s->DrawText(320, 240, utf8.c_str());
  glFinish();
  // The zero is a constant, as this benchmark does not measure uploads.
  ReportCaption(state, allocations, 0);
}
BENCHMARK(BM_CachedCaption_StashOnly);

// Layout alone: the caption's glyph lookups, kerning and quads, without any GL call.
void BM_CachedCaption_LayoutOnly(benchmark::State& state) {
  gxFont font(FONT_NanumGothic);
  const std::string utf8 = Utf8(kCaption);
  font.fontSize = 24;
  font.align = ALIGN_LEFT | ALIGN_BASELINE;
  // The first measurement caches the glyphs, so the counted call and the loop see only lookups and
  // layout.
  font.TextBounds(320, 240, utf8.c_str(), nullptr, nullptr);
  const long before = g_allocations.load();
  font.TextBounds(320, 240, utf8.c_str(), nullptr, nullptr);
  const long allocations = g_allocations.load() - before;
  float bounds[4];
  for (auto _ : state)
    benchmark::DoNotOptimize(font.TextBounds(320, 240, utf8.c_str(), nullptr, bounds));
  ReportCaption(state, allocations, 0);
}
BENCHMARK(BM_CachedCaption_LayoutOnly);

// Floor: one glDrawArrays of the very vertices the caption produces, from prepared arrays.
struct Captured {
  std::vector<float> pos, tex;
  std::vector<unsigned int> col;
};

// Captures the caption's vertices through a stash whose draw callback stores them instead of
// drawing, then times submitting those arrays alone.
void BM_CachedCaption_RawGl(benchmark::State& state) {
  Captured c;
  TextStashParams p;
  p.width = p.height = 2048;
  // The callback reaches the vectors through this pointer, so the capturing stash must be deleted
  // before c goes out of scope.
  p.user = &c;
  p.draw = [](void* u, const float* pos, const float* tex, const unsigned int* col, int n) {
    auto* c = static_cast<Captured*>(u);
    // Each vertex has two position floats, two texture floats and one packed colour. Appending
    // keeps the earlier vertices if the stash hands over its text in several batches.
    c->pos.insert(c->pos.end(), pos, pos + 2 * n);
    c->tex.insert(c->tex.end(), tex, tex + 2 * n);
    c->col.insert(c->col.end(), col, col + n);
  };
  TextStash* s = TextStash::Create(p);
  s->AddFontFile("sans-bold", FontListPath(FONT_NanumGothic));
  s->state.size = 24;
  s->state.align = ALIGN_CENTER | ALIGN_MIDDLE;
  s->DrawText(320, 240, Utf8(kCaption).c_str());
  TextStash::Delete(s);
  gxFont font(FONT_NanumGothic);  // its texture stays bound, as after a real draw
  font.DrawString(ToAnsi(kCaption), 320, 240, 24);
  const int n = static_cast<int>(c.col.size());
  glEnable(GL_TEXTURE_2D);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  for (auto _ : state) {
    // Strides are in bytes: 8 for two floats, 4 for a colour's four bytes. GL reads these vectors
    // at the draw, so they must not change or reallocate during the loop.
    glVertexPointer(2, GL_FLOAT, 8, c.pos.data());
    glTexCoordPointer(2, GL_FLOAT, 8, c.tex.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 4, c.col.data());
    glDrawArrays(GL_TRIANGLES, 0, n);
  }
  glFinish();
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisable(GL_TEXTURE_2D);
  // A glyph is two triangles, six vertices: 240 vertices would count as 40 glyphs.
  state.counters["glyphs/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * (n / 6),
                                                  benchmark::Counter::kIsRate);
  state.counters["vertices"] = n;
}
BENCHMARK(BM_CachedCaption_RawGl);

// 2000 distinct syllables from U+AC00, as 50 captions of 40.
std::string Syllables(int first, int count) {
  std::u16string w;
  for (int i = 0; i < count; ++i) w += static_cast<char16_t>(0xAC00 + first + i);
  return ToAnsi(w.c_str());
}

void BM_FirstUse2000Syllables24px(benchmark::State& state) {
  // Argument 1 draws the captions and so includes uploads; argument 0 only measures them. The
  // difference between the two is the cost of uploading and drawing.
  const bool upload = state.range(0) != 0;
  std::string captions[50];
  std::string utf8[50];
  for (int i = 0; i < 50; ++i) {
    captions[i] = Syllables(i * 40, 40);
    // The converted text is a malloc block owned by the caller, hence the copy and the free.
    char* u = gxFont::ANSItoUTF8(captions[i].c_str());
    utf8[i] = u;
    std::free(u);
  }
  long long texels = 0;
  int uploads = 0, glyphs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto font = std::make_unique<gxFont>(FONT_NanumGothic);  // a fresh atlas and texture
    font->SetFontColor(255, 255, 255, 255);
    // Finishes the GL work of setting up the font before the clock resumes, so it is not charged
    // to the first caption.
    glFinish();
    // Starting values, so that uploads made while the font was constructed are left out.
    const int u0 = font->stash->UploadCount();
    const long long t0 = font->stash->UploadedTexels();
    state.ResumeTiming();
    for (int i = 0; i < 50; ++i) {
      if (upload) {
        font->DrawString(captions[i], 320, 240, 24);
      } else {
        // Rasterise and lay out only: measuring caches the glyphs without any GL call.
        font->fontSize = 24;
        font->TextBounds(320, 240, utf8[i].c_str(), nullptr, nullptr);
      }
    }
    // Inside the timed part on purpose: the uploads and draws have to be complete before the clock
    // pauses.
    glFinish();
    state.PauseTiming();
    // Overwritten in each iteration, so the counters describe the last one. They must be read
    // before the font is destroyed.
    uploads = font->stash->UploadCount() - u0;
    texels = font->stash->UploadedTexels() - t0;
    glyphs = font->stash->GlyphCount(font->fontIndex);
    font.reset();
    glFinish();
    state.ResumeTiming();
  }
  state.counters["glyphs"] = glyphs;
  state.counters["uploads"] = uploads;
  state.counters["texels uploaded"] = static_cast<double>(texels);
  // The area of a 2048 x 2048 atlas, 4194304 texels, as a yardstick for the texels uploaded.
  state.counters["atlas texels"] = 2048.0 * 2048.0;
}
BENCHMARK(BM_FirstUse2000Syllables24px)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

// Written out instead of using the library's macro because the context must be current on this
// thread before any benchmark builds a font.
int main(int argc, char** argv) {
  if (!MakeContext()) {
    std::fprintf(stderr, "bench_gx: no GL context (is DISPLAY set?)\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
