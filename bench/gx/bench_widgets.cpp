// Widgets through the flat functions. Registration: N mixed widgets created on one screen and
// the screen deleted, beside the same widgets built without the registry (time per widget
// should stay flat as N grows, and the fit is reported), with the peak heap of each run.
// Drawing: one frame's widget pass of 200 mixed widgets on a real screen (render thread CPU
// time and heap allocations in the pass), beside 200 plain rectangles drawn in the same pass.
// Needs DISPLAY (Xvfb) and the fonts of scripts/install_fonts; run from the build's run
// directory.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "SOpenGl.h"
#include "button.h"
#include "check_box.h"
#include "combo_box.h"
#include "gl_render.h"
#include "gx_gl.h"
#include "gx_gl_api.h"
#include "gx_ui_api.h"
#include "label.h"
#include "list_view.h"
#include "slider.h"
#include "text_box.h"
#include "v_slider.h"
#include "win32.h"
#include "window.h"

// Every heap block of the process passes through these, so the counts include what C code
// (the font's text conversion, the GL driver) allocates; a block is the toolkit's when the code
// that asked for it lies in this executable (gx_static is linked in) rather than in a shared
// library such as the GL driver. Sanitizer builds keep their own allocator.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define GX_BENCH_COUNTS_HEAP 1
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
extern char __executable_start;
extern char etext;
}
#endif

namespace {

std::atomic<long> g_heap_bytes{0};
std::atomic<long> g_heap_peak{0};
// Blocks allocated by the calling thread: by this executable's code, and by everything else.
__thread long t_own_allocations = 0;
__thread long t_other_allocations = 0;

#ifdef GX_BENCH_COUNTS_HEAP
void Noted(void* p, const void* caller) {
  if (!p) return;
  const char* c = static_cast<const char*>(caller);
  if (c >= &__executable_start && c < &etext)
    ++t_own_allocations;
  else
    ++t_other_allocations;
  const long size = static_cast<long>(malloc_usable_size(p));
  const long now = g_heap_bytes.fetch_add(size, std::memory_order_relaxed) + size;
  long peak = g_heap_peak.load(std::memory_order_relaxed);
  while (now > peak && !g_heap_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

void Forgotten(void* p) {
  if (p)
    g_heap_bytes.fetch_sub(static_cast<long>(malloc_usable_size(p)), std::memory_order_relaxed);
}
#endif

}  // namespace

#ifdef GX_BENCH_COUNTS_HEAP
#define CALLER __builtin_return_address(0)
extern "C" {
void* malloc(size_t n) {
  void* p = __libc_malloc(n);
  Noted(p, CALLER);
  return p;
}
void* calloc(size_t n, size_t size) {
  void* p = __libc_calloc(n, size);
  Noted(p, CALLER);
  return p;
}
void* realloc(void* old, size_t n) {
  const long oldSize = old ? static_cast<long>(malloc_usable_size(old)) : 0;
  void* p = __libc_realloc(old, n);
  if (p || n == 0) {  // a failed realloc keeps the old block
    g_heap_bytes.fetch_sub(oldSize, std::memory_order_relaxed);
    Noted(p, CALLER);
  }
  return p;
}
void* memalign(size_t alignment, size_t n) {
  void* p = __libc_memalign(alignment, n);
  Noted(p, CALLER);
  return p;
}
void* aligned_alloc(size_t alignment, size_t n) {
  void* p = __libc_memalign(alignment, n);
  Noted(p, CALLER);
  return p;
}
int posix_memalign(void** out, size_t alignment, size_t n) {
  *out = __libc_memalign(alignment, n);
  Noted(*out, CALLER);
  return *out ? 0 : 12;  // ENOMEM
}
void free(void* p) {
  Forgotten(p);
  __libc_free(p);
}
}

// C++ allocations are counted where they are asked for, not inside the standard library.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
  void* p = __libc_malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  Noted(p, CALLER);
  return p;
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }
#pragma GCC diagnostic pop
#undef CALLER
#endif

namespace {

// Heap growth above the level at the start of a run.
class PeakHeap {
 public:
  PeakHeap() : base_(g_heap_bytes.load()) { g_heap_peak.store(base_); }
  long Bytes() const { return g_heap_peak.load() - base_; }

 private:
  long base_;
};

const std::vector<std::string> kItems = {"one", "two", "three"};

// One of ten widget kinds in turn, every tenth a window that the next nine are placed on.
template <typename Make>
void BuildMixed(gxUi* screen, int count, Make&& make) {
  gxUi* window = screen;
  for (int i = 0; i < count; ++i) {
    const int x = (i * 37) % 900, y = (i * 53) % 600;
    if (i % 10 == 0) {
      window = make.Window(screen, x, y);
      continue;
    }
    make.Widget(window, i % 10, x % 200, y % 150);
  }
}

// Through the flat functions: registered with the screen's device.
struct Registered {
  gxUi* Window(gxUi* screen, int x, int y) { return gxUi_Window_Create(screen, 200, 150, x, y); }
  void Widget(gxUi* parent, int kind, int x, int y) {
    switch (kind) {
      case 1:
        gxUi_Button_Create(parent, 60, 20, x, y, "button", nullptr, 15);
        break;
      case 2:
        gxUi_Label_Create(parent, 60, 20, x, y, "label", nullptr, 15);
        break;
      case 3:
        gxUi_Slider_Create(parent, 60, 20, x, y, nullptr, 15);
        break;
      case 4:
        gxUi_SliderV_Create(parent, 20, 60, x, y, nullptr, 15);
        break;
      case 5:
        gxUi_Textbox_Create(parent, 60, 20, x, y, "text", nullptr, 15);
        break;
      case 6:
        gxUi_CheckBox_Create(parent, 60, 20, x, y, "check", nullptr, 15);
        break;
      case 7:
        gxUi_ComboBox_Create(parent, 60, 20, x, y, &kItems, nullptr, 15);
        break;
      case 8:
        gxUi_ListView_Create(parent, 60, 20, x, y, nullptr, 15);
        break;
      default:
        gxUi_Button_Create_Basic(parent, 60, 20, x, y, "basic");
        break;
    }
  }
};

// The same widgets owned by a plain list: what the registry adds is the difference.
struct Unregistered {
  std::vector<std::shared_ptr<::Widget>> owned;
  template <typename T, typename... Args>
  T* Keep(::Widget* parent, int x, int y, Args&&... args) {
    auto w = std::make_shared<T>(parent, std::forward<Args>(args)...);
    w->position = glm::ivec2(x, y);
    owned.push_back(w);
    return w.get();
  }
  gxUi* Window(gxUi* screen, int x, int y) { return Keep<::Window>(screen, x, y, "", 0); }
  void Widget(gxUi* parent, int kind, int x, int y) {
    switch (kind) {
      case 1:
        Keep<Button>(parent, x, y, "button", nullptr);
        break;
      case 2:
        Keep<Label>(parent, x, y, "label", nullptr, "sans", -1);
        break;
      case 3:
        Keep<Slider>(parent, x, y);
        break;
      case 4:
        Keep<VSlider>(parent, x, y);
        break;
      case 5:
        Keep<TextBox>(parent, x, y, "text", nullptr, "sans", -1);
        break;
      case 6:
        Keep<CheckBox>(parent, x, y, "check", std::function<void(bool)>(), nullptr, 15);
        break;
      case 7:
        Keep<ComboBox>(parent, x, y, nullptr)->setItems(kItems);
        break;
      case 8:
        Keep<ListView>(parent, x, y, nullptr);
        break;
      default:
        Keep<Button>(parent, x, y, "basic", nullptr);
        break;
    }
  }
};

void BM_CreateAndDeleteScreen(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  long peak = 0;
  for (auto _ : state) {
    PeakHeap heap;
    gxGL* screen = gxGL_NewInstance();
    Registered make;
    BuildMixed(screen, count, make);
    gxGL_Delete(&screen);
    peak = heap.Bytes();
  }
  state.SetComplexityN(count);
  state.counters["peak_bytes_per_widget"] = static_cast<double>(peak) / count;
  state.counters["per_widget"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_CreateAndDeleteScreen)->Arg(250)->Arg(1000)->Arg(4000)->Arg(16000)->Complexity();

void BM_CreateAndDeleteWithoutRegistry(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  long peak = 0;
  for (auto _ : state) {
    PeakHeap heap;
    auto screen = std::make_unique<gxGL>();
    {
      Unregistered make;
      BuildMixed(screen.get(), count, make);
    }
    screen.reset();
    peak = heap.Bytes();
  }
  state.SetComplexityN(count);
  state.counters["peak_bytes_per_widget"] = static_cast<double>(peak) / count;
  state.counters["per_widget"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_CreateAndDeleteWithoutRegistry)
    ->Arg(250)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Complexity();

// The drawing benchmarks' screen: a real window and render thread. The draw hook, which runs
// just before the widget pass, starts the clock; a widget drawn last stops it.
double ThreadCpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct PassClock {
  std::mutex mutex;
  std::condition_variable drawn;
  // One frame's pass: CPU seconds with the driver's rasterising (glFinish) and without it, and
  // the heap blocks it allocated.
  struct Pass {
    double seconds = 0, submitSeconds = 0;
    long own = 0, other = 0;
  };
  double start = 0;
  long startOwn = 0, startOther = 0;
  Pass last;
  long frames = 0;

  void Start() {
    startOwn = t_own_allocations;
    startOther = t_other_allocations;
    start = ThreadCpuSeconds();
  }
  void Stop() {
    const double submitted = ThreadCpuSeconds();
    glFinish();
    const double end = ThreadCpuSeconds();
    std::lock_guard<std::mutex> lock(mutex);
    last.seconds = end - start;
    last.submitSeconds = submitted - start;
    last.own = t_own_allocations - startOwn;
    last.other = t_other_allocations - startOther;
    ++frames;
    drawn.notify_all();
  }
  // Waits for the next frame's pass; false after a second without one.
  bool Next(Pass* pass) {
    std::unique_lock<std::mutex> lock(mutex);
    const long target = frames + 1;
    if (!drawn.wait_for(lock, std::chrono::seconds(1), [&] { return frames >= target; }))
      return false;
    *pass = last;
    return true;
  }
};

class PassEnd : public Widget {
 public:
  PassEnd(Widget* parent, PassClock* clock) : Widget(parent), clock_(clock) {}
  void Draw(double) override { clock_->Stop(); }

 private:
  PassClock* clock_;
};

// Fills its rectangle: the cheapest widget that draws, as the baseline.
class PlainRect : public Widget {
 public:
  explicit PlainRect(Widget* parent) : Widget(parent) {}
  void Draw(double) override {
    glColor4f(0.2f, 0.4f, 0.8f, 1.0f);
    GlRender::DrawFilledRectangle(static_cast<float>(position.x), static_cast<float>(-position.y),
                                  static_cast<float>(size.x), static_cast<float>(size.y));
  }
};

class BenchHost : public SOpenGl {
 public:
  ~BenchHost() override { Delete_GL(); }
  void GlInit() override {
    font = gxFont_Create(Get(), FONT_NanumGothic);
    ready = true;
  }
  void GlUpdate() override {}
  void GlDraw() override {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    clock.Start();
  }
  void OnGlKeyEvent(KeyEvent, int, int, int) override {}
  gxFont* font = nullptr;
  std::atomic<bool> ready{false};
  PassClock clock;
};

constexpr int kWidth = 1280, kHeight = 800;

HWND BenchWindow() {
  static const ATOM registered = [] {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = u"gx_bench_window";
    return RegisterClassW(&wc);
  }();
  (void)registered;
  return CreateWindowExW(0, u"gx_bench_window", u"bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth,
                         kHeight, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// 200 widgets in a 10 x 20 grid on one window: buttons with captions, labels, text boxes with
// text and sliders; or, for the baseline, 200 plain rectangles.
void DrawPass(benchmark::State& state, bool mixed) {
  BenchHost host;
  HWND window = BenchWindow();
  host.Create(window, true);
  host.GlResize(kWidth, kHeight);
  for (int i = 0; i < 2000 && !host.ready; ++i) Sleep(5);
  if (!host.ready || !host.font) {
    state.SkipWithError("no screen or no font (DISPLAY, fonts?)");
    DestroyWindow(window);
    return;
  }
  std::vector<std::unique_ptr<Widget>> mine;  // the baseline's rectangles and the clock's end
  {
    const auto lock = host.LockUi();
    gxUi* panel = gxUi_Window_Create(host.GetDC(), kWidth, kHeight, 0, 0);
    for (int i = 0; i < 200; ++i) {
      const int x = (i % 10) * 125 + 5, y = (i / 10) * 38 + 5;
      const std::string caption = "caption " + std::to_string(i);
      if (!mixed) {
        auto r = std::make_unique<PlainRect>(panel);
        r->position = glm::ivec2(x, y);
        r->size = glm::ivec2(120, 34);
        mine.push_back(std::move(r));
        continue;
      }
      switch (i % 4) {
        case 0:
          gxUi_Button_Create(panel, 120, 34, x, y, caption, host.font, 16);
          break;
        case 1:
          gxUi_Label_SetFontColor(gxUi_Label_Create(panel, 120, 34, x, y, caption, host.font, 16),
                                  255, 255, 255, 255);
          break;
        case 2:
          gxUi_Textbox_Create(panel, 120, 34, x, y, caption, host.font, 16);
          break;
        default:
          gxUi_Slider_SetValue(gxUi_Slider_Create(panel, 120, 34, x, y, host.font, 16), 0.5f);
          break;
      }
    }
    mine.push_back(std::make_unique<PassEnd>(host.GetDC(), &host.clock));
  }
  // Warm-up: every glyph reaches the atlas in the first frames.
  PassClock::Pass pass;
  for (int i = 0; i < 10; ++i) host.clock.Next(&pass);
  double submit = 0;
  long own = 0, other = 0, frames = 0;
  for (auto _ : state) {
    if (!host.clock.Next(&pass)) {
      state.SkipWithError("no frame");
      break;
    }
    state.SetIterationTime(pass.seconds);
    submit += pass.submitSeconds;
    own += pass.own;
    other += pass.other;
    ++frames;
  }
  const double n = frames ? static_cast<double>(frames) : 1.0;
  state.counters["submit_us"] = submit / n * 1e6;
#ifdef GX_BENCH_COUNTS_HEAP
  state.counters["toolkit_allocs_per_frame"] = static_cast<double>(own) / n;
  state.counters["driver_allocs_per_frame"] = static_cast<double>(other) / n;
#endif
  host.Delete_GL();  // joins the render thread before the widgets of our own go
  mine.clear();
  DestroyWindow(window);
}

void BM_DrawMixedWidgets(benchmark::State& state) { DrawPass(state, true); }
BENCHMARK(BM_DrawMixedWidgets)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_DrawPlainRectangles(benchmark::State& state) { DrawPass(state, false); }
BENCHMARK(BM_DrawPlainRectangles)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
