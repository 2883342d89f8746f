// Shared helpers of the window-layer tests: a window on a thread of its own that records the
// messages it receives, waits with time-outs, and real input through the XTest extension.
#pragma once

#include <gtest/gtest.h>
// After gtest: Xlib defines macros (None, Bool) that gtest's names would collide with.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "message_log.h"

namespace platform_tests {

// Real input through XTest on a connection of the test's own.
class XTestInput {
 public:
  XTestInput() : dpy_(XOpenDisplay(nullptr)) {}
  ~XTestInput() {
    if (dpy_ != nullptr) XCloseDisplay(dpy_);
  }
  bool Available() {
    int a, b, c, d;
    return dpy_ != nullptr && XTestQueryExtension(dpy_, &a, &b, &c, &d);
  }
  void MoveTo(int x, int y) {
    XTestFakeMotionEvent(dpy_, -1, x, y, CurrentTime);
    XSync(dpy_, False);
  }
  void Button(unsigned button, bool down, unsigned long delay_ms = CurrentTime) {
    XTestFakeButtonEvent(dpy_, button, down ? True : False, delay_ms);
    XSync(dpy_, False);
  }
  void Click(unsigned button) {
    Button(button, true);
    Button(button, false);
  }
  void Key(KeySym ks, bool down) {
    XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, ks), down ? True : False, CurrentTime);
    XSync(dpy_, False);
  }
  void Tap(KeySym ks) {
    Key(ks, true);
    Key(ks, false);
  }
  Display* dpy() { return dpy_; }

 private:
  Display* dpy_;
};

// Reads one pixel of the screen as 0xRRGGBB.
inline unsigned long ScreenPixel(Display* dpy, int x, int y) {
  XImage* img = XGetImage(dpy, DefaultRootWindow(dpy), x, y, 1, 1, AllPlanes, ZPixmap);
  if (img == nullptr) return 0xFFFFFFFF;
  const unsigned long p = XGetPixel(img, 0, 0);
  XDestroyImage(img);
  return p & 0xFFFFFF;
}

}  // namespace platform_tests
