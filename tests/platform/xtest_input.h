// Real pointer and keyboard input through the XTest extension, on an X connection of the test's
// own. Include it after gtest: Xlib defines macros (None, Bool) that gtest's names collide with.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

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

}  // namespace platform_tests
