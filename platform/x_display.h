// The process's one X connection, shared by every thread, with the visual every window gets.
// Internal to the platform library.
#pragma once

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <vector>

namespace plat {

struct XDisplayInfo {
  Display* dpy = nullptr;
  int screen = 0;
  ::Window root = 0;
  Visual* visual = nullptr;  // GLX-capable, double-buffered RGBA with depth
  int depth = 0;
  Colormap colormap = 0;
  unsigned long white_pixel = 0;
  std::vector<GLXFBConfig> formats;  // pixel formats 1..n: the configs sharing that visual
  Atom wm_protocols = 0;
  Atom wm_delete_window = 0;
};

// Opens the connection on first use and starts the event reader; null without an X server.
const XDisplayInfo* X();

// The position of a colour mask's lowest set bit (0 for an empty mask).
int LowestBit(unsigned long mask);

// Pixel value of an 8-bit-per-channel colour in the windows' visual.
unsigned long XPixelOf(const XDisplayInfo& x, unsigned r, unsigned g, unsigned b);

}  // namespace plat
