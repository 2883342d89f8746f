// Shared helpers of the window-layer tests: a window on a thread of its own that records the
// messages it receives, waits with time-outs, and real input through the XTest extension.
#pragma once

#include <gtest/gtest.h>
// After gtest: Xlib defines macros (None, Bool) that gtest's names would collide with.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "message_log.h"
#include "xtest_input.h"

namespace platform_tests {

// Reads one pixel of the screen as 0xRRGGBB.
inline unsigned long ScreenPixel(Display* dpy, int x, int y) {
  XImage* img = XGetImage(dpy, DefaultRootWindow(dpy), x, y, 1, 1, AllPlanes, ZPixmap);
  if (img == nullptr) return 0xFFFFFFFF;
  const unsigned long p = XGetPixel(img, 0, 0);
  XDestroyImage(img);
  return p & 0xFFFFFF;
}

}  // namespace platform_tests
