// The wall's popup menu and its three commands. The menu opens on the thread that forwarded the
// right-button release (the video window's, or a host thread through kvVideoGLEvent) and runs
// its modal loop there; the chosen item arrives later as WM_COMMAND at the screen's window, whose
// procedure runs the command. Neither the menu nor a command may be entered with the screen's UI
// lock held: the render thread keeps drawing while the menu is open, and the commands call the
// SDKs.
//
// A command that an open menu produced acts on the view the menu was opened on, whatever the
// selection has become meanwhile; a command that no menu produced (a host that posts WM_COMMAND
// for its own toolbar or keys) acts on the selected view.
#pragma once

#include <atomic>
#include <cstdint>

#include "win32.h"

class RenderMain;

// WM_COMMAND identifiers of the menu's items.
inline constexpr UINT ID_MENU_LOW = 1001;
inline constexpr UINT ID_MENU_HIGH = 1003;
inline constexpr UINT ID_MENU_EXIT = 2000;

// Posted to the host window after the close command: wParam the closed channel slot, lParam the
// command's lParam.
inline constexpr UINT MSG_VIEW_CLOSED = 2000;

// The command a menu produced and the view it was opened on, from the choice until the window
// procedure runs the command. Lock-free: the menu's thread issues, the window's thread redeems.
class MenuCommandTicket {
 public:
  void Issue(UINT id, int view);
  // The view of the issued command id, which is withdrawn then; -1 when no menu produced it.
  int Redeem(UINT id);

 private:
  std::atomic<uint64_t> ticket_{0};  // id in the high half, view in the low; 0 for none
};

// Shows the menu for view at the cursor, with the current quality of its slot checked, and
// returns when the menu closes; a chosen item is posted as WM_COMMAND to the screen's window.
void ShowViewMenu(RenderMain& viewer, int view);

// Replace the stream of the command's view by its low or high quality stream.
void ConMenu_Resolution_LOW();
void ConMenu_Resolution_HIGH();
// Stops and disconnects the command's view's stream, clears its slot's video and quality, and
// posts MSG_VIEW_CLOSED to hostWindow (nothing when it is null).
// Nothing at all for a stream closed before.
void ConMenu_Exit(HWND hostWindow, LPARAM lParam);
