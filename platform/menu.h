// Popup menus, the part the rest of the layer calls (menu.cpp). Internal to the platform library.
#pragma once

#include "win32.h"

namespace plat {

// Ends, without a choice, each open popup menu that owner owns, whichever thread runs it: the
// default handling of WM_CANCELMODE. Any thread may call it.
void EndMenusOf(HWND owner);

}  // namespace plat
