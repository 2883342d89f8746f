// Real pointer and keys, and the screen's pixels, on an X connection of the test's own. Kept
// apart from the toolkit's headers: Xlib's Window type would collide with the toolkit's class.
#pragma once

#include <vector>

class XSide {
 public:
  XSide();
  ~XSide();
  XSide(const XSide&) = delete;
  XSide& operator=(const XSide&) = delete;

  bool Usable();
  // Moves the pointer to (x, y) of the root window and clicks the left button there.
  void Click(int x, int y);
  // Presses and releases the key of a Latin character or digit.
  void Tap(char character);
  // Pixels of a rectangle of the root window, 0xRRGGBB, row by row.
  std::vector<unsigned long> Grab(int x, int y, int w, int h);
  // Pixels of the rectangle whose three channels are all above 200: white text on dark ground.
  int Bright(int x, int y, int w, int h);
  unsigned long At(int x, int y);

 private:
  void* dpy_;  // Display*
};
