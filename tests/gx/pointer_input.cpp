#include "pointer_input.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

struct PointerInput::Connection {
  Display* display = XOpenDisplay(nullptr);
  ~Connection() {
    if (display) XCloseDisplay(display);
  }
};

PointerInput::PointerInput() : connection_(std::make_unique<Connection>()) {}

PointerInput::~PointerInput() = default;

bool PointerInput::Available() const {
  int event, error, major, minor;
  return connection_->display &&
         XTestQueryExtension(connection_->display, &event, &error, &major, &minor);
}

void PointerInput::MoveTo(int x, int y) {
  XTestFakeMotionEvent(connection_->display, -1, x, y, CurrentTime);
  XSync(connection_->display, False);
}

void PointerInput::Button(unsigned button, bool down) {
  XTestFakeButtonEvent(connection_->display, button, down ? True : False, CurrentTime);
  XSync(connection_->display, False);
}
