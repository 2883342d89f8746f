// Turns X events into Windows messages in the owning threads' queues. Internal.
#pragma once

#include <X11/Xlib.h>

#include "x_display.h"

namespace plat {

// Runs on the X reader thread, for every event in arrival order.
void RouteXEvent(const XDisplayInfo& x, XEvent& ev);

}  // namespace plat
