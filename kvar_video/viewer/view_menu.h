// The wall's popup menu and its three commands. The menu opens on the thread that forwarded the
// right-button release (the video window's, or a host thread through kvVideoGLEvent) and runs
// its modal loop there; the chosen item arrives later as WM_COMMAND at the screen's window, whose
// procedure runs the command. Neither the menu nor a command may be entered with the screen's UI
// lock held: the render thread keeps drawing while the menu is open, and the commands call the
// SDKs.
//
// A command that an open menu produced acts on the view the menu was opened on, whatever the
// selection has become meanwhile, and does nothing once that menu's viewer has been replaced
// (which ends the menu, through WM_CANCELMODE to the screen's window, if it is still open); a
// command that no menu produced (a host that posts WM_COMMAND for its own toolbar or keys) acts
// on the selected view.
#pragma once

#include <mutex>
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

// The command a menu produced, the view it was opened on and that view's viewer, from the
// choice until the window procedure runs the command. The menu's thread issues, the window's
// thread redeems; one menu is open at a time.
class MenuCommandTicket {
 public:
  static constexpr int kNoMenu = -1;     // no menu produced the command
  static constexpr int kOtherViewer = -2;  // a menu of a viewer since replaced did

  void Issue(UINT id, int view, uint64_t viewer);
  // The view of the issued command id for viewer, which is withdrawn then, or a value above.
  int Redeem(UINT id, uint64_t viewer);

 private:
  std::mutex mutex_;
  bool held_ = false;  // guarded by mutex_, as are the three below
  UINT id_ = 0;
  int view_ = 0;
  uint64_t viewer_ = 0;
};

// Shows the menu for view at the cursor, with the current quality of its slot checked, and
// returns when the menu closes; a chosen item is posted as WM_COMMAND to the screen's window.
// The menu's grab takes the pointer from the wall: a drag under way ends without a swap, no
// button of the wall stays held after it, and the screen's window, when it is this thread's,
// gets WM_CANCELMODE first. Takes the UI lock briefly on each side of the modal loop.
void ShowViewMenu(RenderMain& viewer, int view);

// Replace the stream of the command's view by its low or high quality stream.
void ConMenu_Resolution_LOW();
void ConMenu_Resolution_HIGH();
// Stops and disconnects the command's view's stream, clears its slot's video and quality, and
// posts MSG_VIEW_CLOSED to hostWindow (nothing when it is null).
// Nothing at all for a stream closed before.
void ConMenu_Exit(HWND hostWindow, LPARAM lParam);
