// One X connection for the whole process. Xlib is made thread-safe before anything else
// runs, X errors are logged and survived (a window may vanish under another thread's
// drawing), and a dedicated thread reads the events and hands them to the input router.
#include "x_display.h"

#include <X11/XKBlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "x_input.h"

namespace plat {
namespace {

__attribute__((constructor)) void MakeXlibThreadSafe() { XInitThreads(); }

int IgnoreXError(Display*, XErrorEvent* e) {
  // Requests on windows destroyed by another thread fail here; Windows fails those quietly too.
  static std::atomic<int> reported{0};
  if (getenv("PLATFORM_X_ERRORS") != nullptr && reported.fetch_add(1) < 50) {
    std::fprintf(stderr, "platform: X error %d (request %d.%d) ignored\n", e->error_code,
                 e->request_code, e->minor_code);
  }
  return 0;
}

void ChooseVisual(XDisplayInfo& x) {
  x.visual = DefaultVisual(x.dpy, x.screen);
  x.depth = DefaultDepth(x.dpy, x.screen);
  int error_base = 0, event_base = 0;
  if (glXQueryExtension(x.dpy, &error_base, &event_base)) {
    const int wanted[] = {GLX_X_RENDERABLE,
                          True,
                          GLX_DRAWABLE_TYPE,
                          GLX_WINDOW_BIT,
                          GLX_RENDER_TYPE,
                          GLX_RGBA_BIT,
                          GLX_X_VISUAL_TYPE,
                          GLX_TRUE_COLOR,
                          GLX_RED_SIZE,
                          8,
                          GLX_GREEN_SIZE,
                          8,
                          GLX_BLUE_SIZE,
                          8,
                          GLX_DEPTH_SIZE,
                          24,
                          GLX_DOUBLEBUFFER,
                          True,
                          None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(x.dpy, x.screen, wanted, &count);
    XVisualInfo* chosen = nullptr;
    for (int i = 0; i < count && chosen == nullptr; ++i) {
      XVisualInfo* vi = glXGetVisualFromFBConfig(x.dpy, configs[i]);
      if (vi != nullptr && vi->depth == 24) {
        chosen = vi;  // depth 24 keeps plain X drawing (menus, FillRect) opaque
      } else if (vi != nullptr) {
        XFree(vi);
      }
    }
    if (chosen == nullptr && count > 0) chosen = glXGetVisualFromFBConfig(x.dpy, configs[0]);
    if (configs != nullptr) XFree(configs);
    if (chosen != nullptr) {
      x.visual = chosen->visual;
      x.depth = chosen->depth;
      int all = 0;
      GLXFBConfig* every = glXGetFBConfigs(x.dpy, x.screen, &all);
      for (int i = 0; i < all; ++i) {
        int visual_id = 0, drawable = 0, render = 0;
        glXGetFBConfigAttrib(x.dpy, every[i], GLX_VISUAL_ID, &visual_id);
        glXGetFBConfigAttrib(x.dpy, every[i], GLX_DRAWABLE_TYPE, &drawable);
        glXGetFBConfigAttrib(x.dpy, every[i], GLX_RENDER_TYPE, &render);
        if (static_cast<VisualID>(visual_id) == chosen->visualid && (drawable & GLX_WINDOW_BIT) &&
            (render & GLX_RGBA_BIT)) {
          x.formats.push_back(every[i]);
        }
      }
      if (every != nullptr) XFree(every);
      XFree(chosen);
    }
  }
  x.colormap = XCreateColormap(x.dpy, x.root, x.visual, AllocNone);
}

XDisplayInfo* Open() {
  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) return nullptr;
  XSetErrorHandler(IgnoreXError);
  auto* x = new XDisplayInfo;  // lives as long as the process: the reader never stops
  x->dpy = dpy;
  x->screen = DefaultScreen(dpy);
  x->root = RootWindow(dpy, x->screen);
  ChooseVisual(*x);
  x->white_pixel = XPixelOf(*x, 255, 255, 255);
  x->wm_protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
  x->wm_delete_window = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  // Held keys repeat as presses without releases, as Windows reports them.
  XkbSetDetectableAutoRepeat(dpy, True, nullptr);
  std::thread([x] {
    for (;;) {
      XEvent ev;
      XNextEvent(x->dpy, &ev);
      RouteXEvent(*x, ev);
    }
  }).detach();
  return x;
}

}  // namespace

const XDisplayInfo* X() {
  static XDisplayInfo* x = Open();
  return x;
}

int LowestBit(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

unsigned long XPixelOf(const XDisplayInfo& x, unsigned r, unsigned g, unsigned b) {
  const Visual* v = x.visual;
  auto place = [](unsigned value, unsigned long mask) {
    unsigned long bits = mask >> LowestBit(mask);
    unsigned long scaled = bits == 0 ? 0 : (value * bits + 127) / 255;
    return (scaled << LowestBit(mask)) & mask;
  };
  return place(r, v->red_mask) | place(g, v->green_mask) | place(b, v->blue_mask);
}

}  // namespace plat
