/*
 * Drives the pointer and keyboard through XTest and reads pixels back from the root window, all
 * over one connection that the constructor opens and the destructor closes. Usable has to return
 * true before the other methods are called, since they hand the connection to Xlib unchecked.
 * Bright and At both get their pixels from Grab.
 */
#include "x_side.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <thread>

namespace {
Display* D(void* p) { return static_cast<Display*>(p); }
}  // namespace

XSide::XSide() : dpy_(XOpenDisplay(nullptr)) {}

XSide::~XSide() {
  if (dpy_) XCloseDisplay(D(dpy_));
}

bool XSide::Usable() {
  int a, b, c, d;
  return dpy_ && XTestQueryExtension(D(dpy_), &a, &b, &c, &d);
}

void XSide::Click(int x, int y) {
  XTestFakeMotionEvent(D(dpy_), -1, x, y, CurrentTime);
  XSync(D(dpy_), False);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the move is seen first
  XTestFakeButtonEvent(D(dpy_), 1, True, CurrentTime);
  XTestFakeButtonEvent(D(dpy_), 1, False, CurrentTime);
  XSync(D(dpy_), False);
}

void XSide::Tap(char character) {
  const char name[2] = {character, 0};
  const KeyCode code = XKeysymToKeycode(D(dpy_), XStringToKeysym(name));
  XTestFakeKeyEvent(D(dpy_), code, True, CurrentTime);
  XTestFakeKeyEvent(D(dpy_), code, False, CurrentTime);
  XSync(D(dpy_), False);
}

std::vector<unsigned long> XSide::Grab(int x, int y, int w, int h) {
  std::vector<unsigned long> out;
  XImage* img = XGetImage(D(dpy_), DefaultRootWindow(D(dpy_)), x, y, w, h, AllPlanes, ZPixmap);
  if (!img) return out;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) out.push_back(XGetPixel(img, i, j) & 0xFFFFFF);
  XDestroyImage(img);
  return out;
}

int XSide::Bright(int x, int y, int w, int h) {
  int n = 0;
  for (unsigned long p : Grab(x, y, w, h))
    n += (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 200 && (p & 0xFF) > 200;
  return n;
}

unsigned long XSide::At(int x, int y) {
  const auto p = Grab(x, y, 1, 1);
  // Grab masks pixels to 24 bits, so 0xFFFFFFFF cannot be mistaken for a colour and tells the
  // caller that the grab came back empty.
  return p.empty() ? 0xFFFFFFFF : p[0];
}
