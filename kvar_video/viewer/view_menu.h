// The wall's popup menu and its three commands. The menu opens on the thread that forwarded the
// right-button release (the video window's, or a host thread through kvVideoGLEvent) and runs
// its modal loop there; the chosen item arrives later as WM_COMMAND at the screen's window, whose
// procedure runs the command. Neither the menu nor a command may be entered with the screen's UI
// lock held: the render thread keeps drawing while the menu is open, and the commands call the
// SDKs.
#pragma once

#include "win32.h"

class RenderMain;

// WM_COMMAND identifiers of the menu's items.
inline constexpr UINT ID_MENU_LOW = 1001;
inline constexpr UINT ID_MENU_HIGH = 1003;
inline constexpr UINT ID_MENU_EXIT = 2000;

// Posted to the host window after the close command: wParam the closed channel slot, lParam the
// command's lParam.
inline constexpr UINT MSG_VIEW_CLOSED = 2000;

// Shows the menu for view at the cursor, with the current quality of its slot checked, and
// returns when the menu closes. The commands then act on this view.
void ShowViewMenu(RenderMain& viewer, int view);

// Replace the stream of the menu's view by its low or high quality stream.
void ConMenu_Resolution_LOW();
void ConMenu_Resolution_HIGH();
// Stops and disconnects the menu's view's stream, clears its slot's video and quality, and posts
// MSG_VIEW_CLOSED to hostWindow (nothing when it is null). Nothing at all for a stream closed
// before.
void ConMenu_Exit(HWND hostWindow, LPARAM lParam);
