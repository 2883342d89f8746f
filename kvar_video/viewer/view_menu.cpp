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

// The view a command acts on: the one its menu was opened on, else the selected view.
int CommandView(RenderMain& viewer, UINT id) {
  const int menuView = viewer.menuCommand.Redeem(id);
  if (menuView >= 0) return menuView;
  const auto lock = viewer.LockUi();
  return viewer.selectedView - 1;
}

// The slot that view shows, or -1.
int SlotOfView(const RenderMain& viewer, int view) {
  const int slot = viewer.m_video_map.Find(view);
  return slot >= 0 && slot < RenderMain::kChannelSlotCount ? slot : -1;
}

void ChangeQuality(StreamQuality quality) {
  const std::shared_ptr<RenderMain> viewer = g_render_main.Get();
  if (!viewer) return;
  const bool high = quality == StreamQuality_High;
  const int view = CommandView(*viewer, high ? ID_MENU_HIGH : ID_MENU_LOW);
  const int slot = SlotOfView(*viewer, view);
  if (slot < 0) return;
  ChannelSlot& s = viewer->channelSlots[slot];
  ViewStreams& streams = LibraryViewStreams();
  StreamIdentity id{};
  // Only a live stream has a quality to change; a playback slot keeps what the host chose, and
  // a closed view has none.
  if (s.streamEnded.load() || !streams.StreamOfSlot(s, &id) || !streams.IsLiveSlot(id, slot)) {
    return;
  }
  const int channel = s.view_channel.load();
  if (high) {
    LogTrace("idx_key  : %d,", view);
    LogTrace("idx_view  : %d,", slot);
    LogTrace("view_channel  : %d,", channel);
  }
  WriteLogFile(kExportLogFile,
               std::string(high ? "ConMenu_Resolution_HIGH" : "ConMenu_Resolution_LOW") +
                   "  key : " + std::to_string(view) + ", channel : " + std::to_string(channel) +
                   ", view : " + std::to_string(slot));
  if (high && id.family == StreamFamily::VideoNetClient) {
    WriteLogFile(kExportLogFile, "huser : " + std::to_string(id.huser));
  }
  streams.ReplaceStream(id, channel, quality, view);
}

}  // namespace

void ShowViewMenu(RenderMain& viewer, int view) {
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
  // The choice comes back here rather than as a posted command, so that it is known to be the
  // menu's before it is posted.
  HWND window = viewer.GetHWND();
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD,
                                                       cursor.x, cursor.y, 0, window, nullptr));
  DestroyMenu(menu);
  if (chosen == 0) return;
  viewer.menuCommand.Issue(chosen, view);
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
}

void MenuCommandTicket::Issue(UINT id, int view) {
  ticket_.store(static_cast<uint64_t>(id) << 32 | static_cast<uint32_t>(view));
}

int MenuCommandTicket::Redeem(UINT id) {
  uint64_t held = ticket_.load();
  while (held != 0 && held >> 32 == id) {
    if (ticket_.compare_exchange_weak(held, 0))
      return static_cast<int>(static_cast<uint32_t>(held));
  }
  return -1;
}

void ConMenu_Resolution_LOW() { ChangeQuality(StreamQuality_Low); }

void ConMenu_Resolution_HIGH() { ChangeQuality(StreamQuality_High); }

void ConMenu_Exit(HWND hostWindow, LPARAM lParam) {
  const std::shared_ptr<RenderMain> viewer = g_render_main.Get();
  if (!viewer) return;
  const int slot = SlotOfView(*viewer, CommandView(*viewer, ID_MENU_EXIT));
  if (slot < 0) return;
  ChannelSlot& s = viewer->channelSlots[slot];
  ViewStreams& streams = LibraryViewStreams();
  StreamIdentity id{};
  // A stream closed before is not stopped again: its handle may be another stream's by now.
  if (!streams.StreamOfSlot(s, &id) || !streams.StopStream(id, slot)) return;
  {
    const auto lock = viewer->LockUi();
    s.ClearVideo();
  }
  if (hostWindow) PostMessageW(hostWindow, MSG_VIEW_CLOSED, static_cast<WPARAM>(slot), lParam);
}
