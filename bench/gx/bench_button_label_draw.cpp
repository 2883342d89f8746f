// Drawing a screen of 200 buttons, labels, check boxes and combo boxes with captions: CPU time
// of one frame's widget drawing on the drawing thread (glFinish included, so the software
// rasteriser's work counts) and heap allocations per frame on that thread. Baseline in the same
// run: the same 200 rectangles as plain filled quads, without text.
//
// Needs an X display (run under Xvfb with LIBGL_ALWAYS_SOFTWARE=1) and the font files in
// ./Common/Fonts (run from build/run).
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench_screen.h"
#include "button.h"
#include "check_box.h"
#include "combo_box.h"
#include "gl_render.h"
#include "gx_font.h"
#include "label.h"
#include "win32.h"

// Allocations made by the thread that draws, counted while it measures.
namespace {
thread_local bool counting = false;
thread_local long allocations = 0;
}  // namespace

void* operator new(std::size_t n) {
  if (counting) ++allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kWidth = 1280, kHeight = 720;

BenchScreen& TheSurface() {
  // Lives as long as the process: contexts are costly.
  static BenchScreen* surface = new BenchScreen(kWidth, kHeight);
  return *surface;
}

// 200 widgets in a 20 x 10 grid of 60 x 30 cells; every caption different.
std::vector<std::unique_ptr<Widget>> BuildWidgets(Widget* parent, bool text, gxFont* font) {
  std::vector<std::unique_ptr<Widget>> made;
  for (int i = 0; i < 200; ++i) {
    const glm::ivec2 at(10 + (i % 20) * 62, 10 + (i / 20) * 40);
    const std::string caption = (i % 3 ? "Cam " : "\xC4\xAB\xB8\xDE\xB6\xF3 ") + std::to_string(i);
    Widget* w = nullptr;
    if (!text) {
      made.push_back(std::make_unique<BaselineRect>(parent));
    } else if (i % 10 < 5) {
      made.push_back(std::make_unique<Button>(parent, caption, font));
    } else if (i % 10 < 8) {
      auto label = std::make_unique<Label>(parent, caption, font, "sans", -1);
      label->setColor(Color(255, 255, 255, 255));
      made.push_back(std::move(label));
    } else if (i % 10 < 9) {
      made.push_back(std::make_unique<CheckBox>(parent, caption, nullptr, font, 0));
    } else {
      auto combo = std::make_unique<ComboBox>(parent, font);
      combo->size = glm::ivec2(60, 30);
      combo->setItems({caption, "B", "C"});
      made.push_back(std::move(combo));
    }
    w = made.back().get();
    w->position = at;
    w->size = glm::ivec2(60, 30);
  }
  return made;
}

void DrawFrames(benchmark::State& state, bool text) {
  BenchScreen& s = TheSurface();
  if (!s.ok) {
    state.SkipWithError("no GL context (is DISPLAY set?)");
    return;
  }
  gxFont font(FONT_NanumGothic);
  std::vector<std::unique_ptr<Widget>> widgets = BuildWidgets(&s.screen, text, &font);
  s.screen.DrawWidgets();  // the first frame fills the glyph atlas
  glFinish();
  long frames = 0;
  allocations = 0;
  for (auto _ : state) {
    counting = true;
    s.screen.DrawWidgets();
    counting = false;
    glFinish();
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(frames));
  // The widgets leave the screen before they go.
  s.screen.children.clear();
}

void BM_PlainQuads(benchmark::State& state) { DrawFrames(state, false); }
void BM_ButtonsLabelsCheckBoxesCombos(benchmark::State& state) { DrawFrames(state, true); }
BENCHMARK(BM_PlainQuads)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ButtonsLabelsCheckBoxesCombos)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
