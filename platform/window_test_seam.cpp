// The X objects behind the layer's handles, for tests.
#include "window_test_seam.h"

#include "window_registry.h"
#include "x_display.h"

namespace platform_test {

void* XDisplayOfProcess() {
  const plat::XDisplayInfo* x = plat::X();
  return x ? x->dpy : nullptr;
}

unsigned long XWindowOf(HWND hwnd) {
  plat::WindowPtr w = plat::LookupWindow(hwnd);
  return w ? w->xwin : 0;
}

}  // namespace platform_test
