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

// The slot shown by the view the menu was opened on, or -1.
int MenuSlot(const RenderMain& viewer) {
  const int slot = viewer.m_video_map.Find(viewer.menuView.load());
  return slot >= 0 && slot < RenderMain::kChannelSlotCount ? slot : -1;
}

void ChangeQuality(StreamQuality quality) {
  const std::shared_ptr<RenderMain> viewer = g_render_main.Get();
  if (!viewer) return;
  const int view = viewer->menuView.load();
  const int slot = MenuSlot(*viewer);
  if (slot < 0) return;
  ChannelSlot& s = viewer->channelSlots[slot];
  ViewStreams& streams = LibraryViewStreams();
  StreamIdentity id{};
  // Only a live stream has a quality to change; a playback slot keeps what the host chose.
  if (!streams.StreamOfSlot(s, &id) || !streams.IsLiveSlot(id, slot)) return;
  const int channel = s.view_channel.load();
  const bool high = quality == StreamQuality_High;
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
  viewer.menuView.store(view);
  POINT cursor{};
  GetCursorPos(&cursor);
  TrackPopupMenu(menu, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, viewer.GetHWND(), nullptr);
  DestroyMenu(menu);
}

void ConMenu_Resolution_LOW() { ChangeQuality(StreamQuality_Low); }

void ConMenu_Resolution_HIGH() { ChangeQuality(StreamQuality_High); }

void ConMenu_Exit(HWND hostWindow, LPARAM lParam) {
  const std::shared_ptr<RenderMain> viewer = g_render_main.Get();
  if (!viewer) return;
  const int slot = MenuSlot(*viewer);
  if (slot < 0) return;
  ChannelSlot& s = viewer->channelSlots[slot];
  ViewStreams& streams = LibraryViewStreams();
  StreamIdentity id{};
  // A stream closed before is not stopped again: its handle may be another stream's by now.
  if (!streams.StreamOfSlot(s, &id) || !s.EndStream()) return;
  streams.StopStream(id, slot);
  {
    const auto lock = viewer->LockUi();
    s.ClearVideo();
  }
  if (hostWindow) PostMessageW(hostWindow, MSG_VIEW_CLOSED, static_cast<WPARAM>(slot), lParam);
}
