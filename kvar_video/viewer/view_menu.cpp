#include "view_menu.h"

#include <memory>
#include <string>

#include "kv_log.h"
#include "library_globals.h"
#include "log_file.h"
#include "render_main.h"
#include "view_streams.h"

namespace {

const char16_t kLowText[] = u"\uC800\uD654\uC9C8";   // "low quality"
const char16_t kHighText[] = u"\uACE0\uD654\uC9C8";  // "high quality"
const char16_t kExitText[] = u"\uB2EB\uAE30";        // "close"

MenuCommandTicket& Ticket() {
  static MenuCommandTicket* ticket = new MenuCommandTicket;
  return *ticket;
}

// The view a command acts on: the one its menu was opened on, else the selected view; -1 for
// none (the menu's viewer is gone).
int CommandView(RenderMain& viewer, UINT id) {
  const int menuView = Ticket().Redeem(id, viewer.serial);
  if (menuView >= 0) return menuView;
  if (menuView == MenuCommandTicket::kOtherViewer) {
    LogPrint("Menu command %d ignored: its menu belonged to a viewer that was replaced",
             static_cast<int>(id));
    return -1;
  }
  const auto lock = viewer.LockUi();
  return viewer.selectedView - 1;
}

void EndGestureOf(RenderMain& viewer) {
  const auto lock = viewer.LockUi();
  viewer.EndGesture();
}

void ChangeQuality(StreamQuality quality) {
  const std::shared_ptr<RenderMain> viewer = g_render_main.Get();
  if (!viewer) return;
  const bool high = quality == StreamQuality_High;
  const int view = CommandView(*viewer, high ? ID_MENU_HIGH : ID_MENU_LOW);
  if (view < 0) return;
  // Only a running live stream has a quality to change; a playback slot keeps what the host
  // chose, and a closed view has none.
  SlotStream old;
  if (!g_stream_registry.BeginChange(view, *viewer, &old)) return;
  if (high) {
    LogTrace("idx_key  : %d,", view);
    LogTrace("idx_view  : %d,", old.slot);
    LogTrace("view_channel  : %d,", old.deviceChannel);
  }
  WriteLogFile(kExportLogFile,
               std::string(high ? "ConMenu_Resolution_HIGH" : "ConMenu_Resolution_LOW") +
                   "  key : " + std::to_string(view) + ", channel : " +
                   std::to_string(old.deviceChannel) + ", view : " + std::to_string(old.slot));
  if (high && old.id.family == StreamFamily::VideoNetClient) {
    WriteLogFile(kExportLogFile, "huser : " + std::to_string(old.id.huser));
  }
  LibraryViewStreams().ReplaceStream(*viewer, old, quality, view);
}

}  // namespace

void ShowViewMenu(RenderMain& viewer, int view) {
  struct Showing {
    explicit Showing(RenderMain& v) : viewer(v) { viewer.menuShowing = true; }
    ~Showing() { viewer.menuShowing = false; }
    RenderMain& viewer;
  } showing(viewer);
  LogConsole(StringFormat("RenderMain::KeyEvent_RButtonUp").c_str(), FOREGROUND_GREEN);
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  LogPrintOk("RenderMain::hPopupMenu");
  LogPrint("sel : %d", view);
  const int slot = viewer.m_video_map.Find(view);
  LogPrint("sel : %d", slot);
  const int quality = slot >= 0 && slot < RenderMain::kChannelSlotCount
                          ? viewer.channelSlots[slot].quality.load()
                          : StreamQuality_Unknown;
  AppendMenuW(menu, quality == StreamQuality_Low ? MF_CHECKED : MF_STRING, ID_MENU_LOW, kLowText);
  AppendMenuW(menu, quality == StreamQuality_High ? MF_CHECKED : MF_STRING, ID_MENU_HIGH,
              kHighText);
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, ID_MENU_EXIT, kExitText);
  POINT cursor{};
  GetCursorPos(&cursor);
  HWND window = viewer.GetHWND();
  // The menu's grab takes every button event until it closes, a drag's release among them.
  EndGestureOf(viewer);
  // The window learns it as Win32 tells a window whose mode something cuts off, and lets the
  // capture go; a window of another thread has no capture of this one's to lose, and may be
  // waiting for this thread.
  if (window && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
    SendMessageW(window, WM_CANCELMODE, 0, 0);
  }
  // The choice comes back here rather than as a posted command, so that it is known to be the
  // menu's before it is posted.
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD,
                                                       cursor.x, cursor.y, 0, window, nullptr));
  DestroyMenu(menu);
  // The menu's loop may have passed the wall a press whose release the grab then took.
  EndGestureOf(viewer);
  if (chosen == 0) return;
  Ticket().Issue(chosen, view, viewer.serial);
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
}

void MenuCommandTicket::Issue(UINT id, int view, uint64_t viewer) {
  std::lock_guard<std::mutex> lock(mutex_);
  held_ = true;
  id_ = id;
  view_ = view;
  viewer_ = viewer;
}

int MenuCommandTicket::Redeem(UINT id, uint64_t viewer) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!held_ || id_ != id) return kNoMenu;
  held_ = false;
  return viewer_ == viewer ? view_ : kOtherViewer;
}

void ConMenu_Resolution_LOW() { ChangeQuality(StreamQuality_Low); }

void ConMenu_Resolution_HIGH() { ChangeQuality(StreamQuality_High); }

void ConMenu_Exit(HWND hostWindow, LPARAM lParam) {
  const std::shared_ptr<RenderMain> viewer = g_render_main.Get();
  if (!viewer) return;
  const int view = CommandView(*viewer, ID_MENU_EXIT);
  if (view < 0) return;
  int slot = -1;
  // A stream closed before is not stopped again: its handle may be another stream's by now.
  if (LibraryViewStreams().CloseView(*viewer, view, &slot) != ViewClose::kClosed) return;
  if (hostWindow) PostMessageW(hostWindow, MSG_VIEW_CLOSED, static_cast<WPARAM>(slot), lParam);
}
