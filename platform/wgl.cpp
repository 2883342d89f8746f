// Pixel formats and WGL contexts over GLX. A context may be made current on any thread, on
// one thread at a time; drawing to a window that has gone fails quietly.
#include <climits>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "window_registry.h"
#include "window_test_seam.h"
#include "x_display.h"

namespace plat {
namespace {

// Pixel formats and WGL contexts are carried out through GLX, with a format number being a 1-based
// index into the display's formats list. The calls build on each other: a format is chosen, set
// once on a window, used to create a context, and must match again when that context is made
// current on a window. Live contexts sit in one process-wide map under its own mutex, while each
// thread remembers its current handle in tls_current. Binding and swapping also take the window's
// draw_mutex, so the check of drawable_alive and the GLX call happen under one lock.
struct Context {
  GLXContext glx = nullptr;
  int format = 0;
  bool current = false;
  // Meaningful only while current is true; releasing a context leaves the old id here.
  std::thread::id thread;
};

struct Contexts {
  std::mutex mutex;
  std::unordered_map<HGLRC, Context> map;
  // Handles are made-up numbers, not pointers. The counter is raised by 16 before use, so the
  // first handle is 0x20010, and a deleted handle's number is not given to a later context.
  uintptr_t next = 0x20000;
};

// Allocated once and never freed, so threads still running during process exit can use it.
Contexts& AllContexts() {
  static Contexts* c = new Contexts;
  return *c;
}

thread_local HGLRC tls_current = nullptr;

int Attrib(const XDisplayInfo& x, GLXFBConfig c, int name) {
  // The status of the query is ignored; starting from 0 keeps the result defined.
  int v = 0;
  glXGetFBConfigAttrib(x.dpy, c, name, &v);
  return v;
}

PIXELFORMATDESCRIPTOR Describe(const XDisplayInfo& x, GLXFBConfig c) {
  PIXELFORMATDESCRIPTOR p{};
  p.nSize = sizeof p;
  p.nVersion = 1;
  p.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  if (Attrib(x, c, GLX_DOUBLEBUFFER)) p.dwFlags |= PFD_DOUBLEBUFFER;
  if (Attrib(x, c, GLX_STEREO)) p.dwFlags |= PFD_STEREO;
  p.iPixelType = PFD_TYPE_RGBA;
  p.cRedBits = static_cast<BYTE>(Attrib(x, c, GLX_RED_SIZE));
  p.cGreenBits = static_cast<BYTE>(Attrib(x, c, GLX_GREEN_SIZE));
  p.cBlueBits = static_cast<BYTE>(Attrib(x, c, GLX_BLUE_SIZE));
  p.cAlphaBits = static_cast<BYTE>(Attrib(x, c, GLX_ALPHA_SIZE));
  // Alpha is left out: 8 red, 8 green and 8 blue bits give 24 even when the format also has 8
  // alpha bits. The accumulation total below does include alpha.
  p.cColorBits = static_cast<BYTE>(p.cRedBits + p.cGreenBits + p.cBlueBits);
  // The shifts come from the X visual's masks, not from the GLX config, so they are the same for
  // every format described. A red mask of 0xFF0000, for example, starts at bit 16.
  p.cRedShift = static_cast<BYTE>(LowestBit(x.visual->red_mask));
  p.cGreenShift = static_cast<BYTE>(LowestBit(x.visual->green_mask));
  p.cBlueShift = static_cast<BYTE>(LowestBit(x.visual->blue_mask));
  p.cAccumRedBits = static_cast<BYTE>(Attrib(x, c, GLX_ACCUM_RED_SIZE));
  p.cAccumGreenBits = static_cast<BYTE>(Attrib(x, c, GLX_ACCUM_GREEN_SIZE));
  p.cAccumBlueBits = static_cast<BYTE>(Attrib(x, c, GLX_ACCUM_BLUE_SIZE));
  p.cAccumAlphaBits = static_cast<BYTE>(Attrib(x, c, GLX_ACCUM_ALPHA_SIZE));
  p.cAccumBits =
      static_cast<BYTE>(p.cAccumRedBits + p.cAccumGreenBits + p.cAccumBlueBits + p.cAccumAlphaBits);
  p.cDepthBits = static_cast<BYTE>(Attrib(x, c, GLX_DEPTH_SIZE));
  p.cStencilBits = static_cast<BYTE>(Attrib(x, c, GLX_STENCIL_SIZE));
  p.cAuxBuffers = static_cast<BYTE>(Attrib(x, c, GLX_AUX_BUFFERS));
  p.iLayerType = PFD_MAIN_PLANE;
  return p;
}

// How far a format is from a request: missing bits cost much more than extra ones.
long Distance(const PIXELFORMATDESCRIPTOR& have, const PIXELFORMATDESCRIPTOR& want) {
  // Wanting 24 bits costs 8000 from a format with 16, only 8 from one with 32, and 100000 from one
  // with none at all.
  auto bits = [](int h, int w) -> long {
    return h < w ? (h == 0 ? 100000L : 1000L * (w - h)) : (h - w);
  };
  long d = 0;
  // A mismatch counts in both directions, so a double-buffered format is also penalised when
  // single buffering was asked for. The penalty is ten times that of a wholly absent buffer.
  if (!(want.dwFlags & PFD_DOUBLEBUFFER_DONTCARE) &&
      ((want.dwFlags & PFD_DOUBLEBUFFER) != 0) != ((have.dwFlags & PFD_DOUBLEBUFFER) != 0)) {
    d += 1000000;
  }
  if (!(want.dwFlags & PFD_STEREO_DONTCARE) &&
      ((want.dwFlags & PFD_STEREO) != 0) != ((have.dwFlags & PFD_STEREO) != 0)) {
    d += 1000000;
  }
  d += bits(have.cColorBits, want.cColorBits);
  d += bits(have.cAlphaBits, want.cAlphaBits);
  if (!(want.dwFlags & PFD_DEPTH_DONTCARE)) d += bits(have.cDepthBits, want.cDepthBits);
  d += bits(have.cStencilBits, want.cStencilBits);
  d += bits(have.cAccumBits, want.cAccumBits);
  d += bits(have.cAuxBuffers, want.cAuxBuffers);
  return d;
}

void ReleaseCurrent(const XDisplayInfo& x) {
  if (tls_current == nullptr) return;
  // Unbinding comes before the flag is cleared: once current is false, another thread may bind or
  // delete the context.
  glXMakeCurrent(x.dpy, None, nullptr);
  Contexts& cs = AllContexts();
  std::lock_guard<std::mutex> lock(cs.mutex);
  auto it = cs.map.find(tls_current);
  if (it != cs.map.end()) it->second.current = false;
  tls_current = nullptr;
}

// Reads under the same registry mutex that SetPixelFormat writes under; 0 means no format has been
// set.
int FormatOf(const WindowPtr& w) {
  std::lock_guard<std::mutex> lock(Windows().mutex);
  return w->pixel_format;
}

}  // namespace
}  // namespace plat

using namespace plat;

extern "C" {

int WINAPI ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* ppfd) {
  const XDisplayInfo* x = X();
  if (x == nullptr || ppfd == nullptr || !LookupWindowOfDC(hdc) ||
      ppfd->iPixelType != PFD_TYPE_RGBA)
    return 0;
  // Bitmap and GDI drawing are not among the flags Describe reports, so such requests are refused
  // outright.
  if ((ppfd->dwFlags & (PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI)) != 0) return 0;
  int best = 0;
  long best_distance = LONG_MAX;
  for (size_t i = 0; i < x->formats.size(); ++i) {
    const long d = Distance(Describe(*x, x->formats[i]), *ppfd);
    // The strict comparison keeps the earliest of equally good formats. Even a poor match is
    // returned; 0 comes out only when the list is empty.
    if (d < best_distance) {
      best_distance = d;
      best = static_cast<int>(i) + 1;
    }
  }
  return best;
}

// The descriptor argument is ignored; the number alone selects the format.
BOOL WINAPI SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR*) {
  const XDisplayInfo* x = X();
  WindowPtr w = LookupWindowOfDC(hdc);
  if (x == nullptr || !w || format < 1 || static_cast<size_t>(format) > x->formats.size())
    return FALSE;
  std::lock_guard<std::mutex> lock(Windows().mutex);
  // A window's pixel format is set once, as on Windows.
  if (w->pixel_format != 0) return w->pixel_format == format ? TRUE : FALSE;
  w->pixel_format = format;
  return TRUE;
}

int WINAPI DescribePixelFormat(HDC hdc, int iPixelFormat, UINT nBytes,
                               LPPIXELFORMATDESCRIPTOR ppfd) {
  const XDisplayInfo* x = X();
  if (x == nullptr || !LookupWindowOfDC(hdc)) return 0;
  const int count = static_cast<int>(x->formats.size());
  // With a null descriptor the index and size are not checked, so a caller can ask just for the
  // number of formats.
  if (ppfd != nullptr) {
    if (iPixelFormat < 1 || iPixelFormat > count || nBytes < sizeof(PIXELFORMATDESCRIPTOR))
      return 0;
    *ppfd = Describe(*x, x->formats[static_cast<size_t>(iPixelFormat - 1)]);
  }
  return count;
}

HGLRC WINAPI wglCreateContext(HDC hdc) {
  const XDisplayInfo* x = X();
  WindowPtr w = LookupWindowOfDC(hdc);
  if (x == nullptr || !w) return nullptr;
  const int format = FormatOf(w);
  if (format == 0) return nullptr;
  // The null share list means the new context shares no objects with others; True asks for direct
  // rendering.
  GLXContext glx = glXCreateNewContext(x->dpy, x->formats[static_cast<size_t>(format - 1)],
                                       GLX_RGBA_TYPE, nullptr, True);
  if (glx == nullptr) return nullptr;
  Contexts& cs = AllContexts();
  std::lock_guard<std::mutex> lock(cs.mutex);
  cs.next += 16;
  auto h = reinterpret_cast<HGLRC>(cs.next);
  cs.map[h] = Context{glx, format, false, {}};
  return h;
}

BOOL WINAPI wglMakeCurrent(HDC hdc, HGLRC hglrc) {
  const XDisplayInfo* x = X();
  if (x == nullptr) return FALSE;
  if (hglrc == nullptr) {
    // The DC is not looked at in this case, so releasing works even after the window has gone.
    ReleaseCurrent(*x);
    return TRUE;
  }
  Contexts& cs = AllContexts();
  GLXContext glx;
  int format;
  {
    std::lock_guard<std::mutex> lock(cs.mutex);
    auto it = cs.map.find(hglrc);
    // A context already current on the calling thread is not busy, so it can be rebound there, for
    // example to another window.
    const bool busy =
        it != cs.map.end() && it->second.current && it->second.thread != std::this_thread::get_id();
    if (it == cs.map.end() || busy) {
      glx = nullptr;
      format = 0;
    } else {
      glx = it->second.glx;
      format = it->second.format;
    }
  }
  WindowPtr w = LookupWindowOfDC(hdc);
  // On failure the calling thread is left without a current context, as on Windows.
  if (glx == nullptr || !w || FormatOf(w) != format) {
    ReleaseCurrent(*x);
    return FALSE;
  }
  bool made;
  {
    std::lock_guard<std::mutex> lock(w->draw_mutex);
    made = w->drawable_alive && glXMakeCurrent(x->dpy, w->xwin, glx);
  }
  if (!made) {
    ReleaseCurrent(*x);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(cs.mutex);
  // GLX has already unbound this thread's previous context as part of the switch, so only its
  // bookkeeping remains to be cleared.
  if (tls_current != nullptr && tls_current != hglrc) {
    auto prev = cs.map.find(tls_current);
    if (prev != cs.map.end()) prev->second.current = false;
  }
  Context& c = cs.map[hglrc];
  c.current = true;
  c.thread = std::this_thread::get_id();
  tls_current = hglrc;
  return TRUE;
}

HGLRC WINAPI wglGetCurrentContext(void) { return tls_current; }

BOOL WINAPI wglDeleteContext(HGLRC hglrc) {
  const XDisplayInfo* x = X();
  if (x == nullptr || hglrc == nullptr) return FALSE;
  // Releasing first clears the flag that would make the check below refuse the deletion.
  if (hglrc == tls_current) ReleaseCurrent(*x);
  Contexts& cs = AllContexts();
  GLXContext glx;
  {
    std::lock_guard<std::mutex> lock(cs.mutex);
    auto it = cs.map.find(hglrc);
    // A context current on another thread cannot be deleted.
    if (it == cs.map.end() || it->second.current) return FALSE;
    glx = it->second.glx;
    cs.map.erase(it);
  }
  // The handle has left the map by now, so later lookups of it fail.
  glXDestroyContext(x->dpy, glx);
  return TRUE;
}

BOOL WINAPI SwapBuffers(HDC hdc) {
  const XDisplayInfo* x = X();
  WindowPtr w = LookupWindowOfDC(hdc);
  if (x == nullptr || !w) return FALSE;
  std::lock_guard<std::mutex> lock(w->draw_mutex);
  if (!w->drawable_alive) return FALSE;
  glXSwapBuffers(x->dpy, w->xwin);
  return TRUE;
}

}  // extern "C"

namespace platform_test {
// Counts contexts created and not yet deleted, whether current or not.
long LiveGlContexts() {
  Contexts& cs = AllContexts();
  std::lock_guard<std::mutex> lock(cs.mutex);
  return static_cast<long>(cs.map.size());
}
}  // namespace platform_test
