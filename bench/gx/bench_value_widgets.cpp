// Drawing a screen of 200 value widgets (text boxes with captions, one of them being edited,
// horizontal sliders and scroll bars) on a real GL context, with the render thread's own frame
// pass (DrawWidgets). Baseline: the same number of plain filled rectangles. Each run reports the
// heap allocations per frame. Needs an X display (the private Xvfb of scripts/test, or any).
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench_screen.h"
#include "gl_render.h"
#include "gx_font.h"
#include "slider.h"
#include "text_box.h"
#include "v_scroll_bar.h"
#include "win32.h"

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

// Every heap allocation of the process (operator new, the fonts' malloc copies, the GL driver)
// passes here: glibc's allocator under a counter.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* malloc(size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}
}

namespace {

// A screen with the font and the widgets of one benchmark; the widgets go before the window.
struct Context {
  Context() : surface(1280, 720) {
    if (surface.ok) font = std::make_unique<gxFont>(FONT_NanumGothic);
  }
  ~Context() {
    widgets.clear();
    font.reset();
  }
  BenchScreen surface;
  GlRender& screen = surface.screen;
  bool ok = surface.ok;
  std::unique_ptr<gxFont> font;
  std::vector<std::unique_ptr<Widget>> widgets;
};

// 200 widgets in a 10 x 20 grid of 120 x 32 cells: half text boxes, a quarter sliders and a
// quarter scroll bars (without text: half sliders, half scroll bars).
enum class Mix { kRectangles, kNoText, kValueWidgets };

void Fill(Context& c, Mix mix) {
  for (int i = 0; i < 200; ++i) {
    Widget* w;
    if (mix == Mix::kRectangles) {
      w = new BaselineRect(&c.screen);
    } else if (i % 2 == 0 && mix == Mix::kValueWidgets) {
      // "채널 <n>" in code page 949, as the viewer's captions are.
      auto* box =
          new TextBox(&c.screen, "\xC3\xA4\xB3\xCE " + std::to_string(i), c.font.get(), "sans", -1);
      box->setFontSize(16);
      box->setSpinnable(i % 4 == 0);
      w = box;
    } else if (i % 4 < 2) {
      auto* s = new Slider(&c.screen);
      s->setValue(static_cast<float>(i % 10) / 10.0f);
      w = s;
    } else {
      auto* s = new VScrollBar(&c.screen);
      s->setRange({4, 8});
      s->setValue(5);
      w = s;
    }
    w->position = glm::ivec2(i % 10 * 128, i / 10 * 36);
    w->size = glm::ivec2(120, 32);
    c.widgets.emplace_back(w);
  }
  if (mix == Mix::kValueWidgets) c.screen.updateFocus(c.widgets[0].get());  // one box edited
}

void DrawFrames(benchmark::State& state, Mix mix) {
  Context c;
  if (!c.ok || c.font->fontIndex < 0) {
    state.SkipWithError("no GL context or no font (needs an X display and Common/Fonts)");
    return;
  }
  Fill(c, mix);
  for (int i = 0; i < 3; ++i) c.screen.DrawWidgets();  // glyphs into the atlas
  glFinish();
  const long before = g_allocations.load();
  for (auto _ : state) {
    c.screen.DrawWidgets();
    glFinish();
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
}

void BM_Frame_200PlainRectangles(benchmark::State& state) { DrawFrames(state, Mix::kRectangles); }
// Sliders and scroll bars alone: no text.
void BM_Frame_200SlidersAndScrollBars(benchmark::State& state) { DrawFrames(state, Mix::kNoText); }
void BM_Frame_200ValueWidgets(benchmark::State& state) { DrawFrames(state, Mix::kValueWidgets); }

BENCHMARK(BM_Frame_200PlainRectangles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_200SlidersAndScrollBars)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_200ValueWidgets)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
