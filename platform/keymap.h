// X keysyms to Windows virtual-key codes and scan codes. Internal to the platform library.
#pragma once

#include <X11/Xlib.h>

#include "message_queue.h"
#include "win32.h"

namespace plat {

// The virtual key of a key event (0 for keys Windows has no code for).
UINT VirtualKeyOf(XKeyEvent* ev);
// Windows' scan code of an X key code, with bit 8 set for the extended keys.
UINT ScanCodeOf(unsigned keycode);
// The character a virtual key types under the given key states (0 for none); for key
// messages that did not come from the keyboard.
char16_t CharOfVirtualKey(UINT vk, const KeyStates& keys);

}  // namespace plat
