// Test seam of the window layer: waits on queues, inspects and drives the open popup menu,
// and exposes the X objects behind handles. Not part of the Win32 subset; only tests include it.
#pragma once

#include <string>
#include <vector>

#include "win32.h"

namespace platform_test {

struct MenuItem {
  std::u16string text;  // empty for a separator
  UINT id;
  bool checked;
  bool separator;
};

// Blocks until the calling thread's queue holds a message (posted, sent, input, quit or paint)
// or timeout_ms have passed; true when one is waiting.
PLATFORM_API bool WaitForMessage(DWORD timeout_ms);
// Blocks until a message sent from another thread waits for the calling thread, or timeout_ms
// have passed; true when one is waiting. The message stays unhandled.
PLATFORM_API bool WaitForSentMessage(DWORD timeout_ms);

// Blocks until a popup menu is open (on any thread) or timeout_ms have passed.
PLATFORM_API bool WaitForMenuOpen(DWORD timeout_ms);
// Blocks until no popup menu is open or timeout_ms have passed.
PLATFORM_API bool WaitForMenuClosed(DWORD timeout_ms);
// How many popup menus have opened in the process so far, closed ones included.
PLATFORM_API int MenusOpened();
// The items of the open menu, in order; empty when none is open.
PLATFORM_API std::vector<MenuItem> OpenMenuItems();
// Screen rectangle of the open menu window, or of its item at index; false when none is open.
PLATFORM_API bool OpenMenuRect(RECT* screen_rect);
PLATFORM_API bool OpenMenuItemRect(int index, RECT* screen_rect);
// Chooses the item with this id, as a click on it would; false when no menu is open or no
// selectable item has the id.
PLATFORM_API bool ChooseMenuItem(UINT id);
// Closes the open menu without a choice, as Esc would.
PLATFORM_API bool CancelMenu();

// Leak counters: WGL contexts created and not deleted, device contexts from GetDC not released.
PLATFORM_API long LiveGlContexts();
PLATFORM_API long LiveDCs();

// The process's X display (a Display*) and the X window behind a window handle (0 if none).
PLATFORM_API void* XDisplayOfProcess();
PLATFORM_API unsigned long XWindowOf(HWND hwnd);

}  // namespace platform_test
