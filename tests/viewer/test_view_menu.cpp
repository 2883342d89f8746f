// The wall's popup menu, opened by a real right click in the video window: its items and check
// marks, and its three commands with the SDK calls they make, the slots they take and the
// message they post to the host.
#include <future>
#include <sstream>

#include "viewer_fixture.h"

namespace real_input {
namespace {

constexpr int kChannel = 3;
constexpr LPARAM kSyncBase = 0x5000;

class ViewMenu : public HostedVideoWindow {
 protected:
  void SetUp() override {
    HostedVideoWindow::SetUp();
    if (HasFatalFailure()) return;
    SdkSim_Reset();
    recorder_ = UseRecorder(0);
    kvVideoNetClient_Start();
    kvZWP2PVNClient_Start();
    viewer_ = InstallViewer(true);
    ASSERT_TRUE(WaitUntil([&] { return viewer_->draws.load() > 2; })) << "the screen draws";
  }
  void TearDown() override {
    HostedVideoWindow::TearDown();
    SdkSim_Reset();
  }

  struct Started {
    int huser;
    int64_t stream;
    int slot;
  };
  // A live stream of kChannel shown in view; with frames when start is set.
  Started StartView(Family family, bool high, int view, bool start = true) {
    Started s{LoginThroughLibrary(family, recorder_), -1, -1};
    s.stream = ConnectThroughLibrary(family, s.huser, kChannel, high);
    EXPECT_EQ(RegisterThroughLibrary(family, s.stream, s.huser, view), 0);
    s.slot = viewer_->m_video_map.Find(view);
    if (start) {
      ControlThroughLibrary(family, s.stream, 1);
      EXPECT_TRUE(WaitUntil([&] { return viewer_->channelSlots[s.slot].hasVideo.load(); }))
          << "the stream delivers pictures";
    }
    return s;
  }

  // Right-clicks the video window with the wall's menu set to open for view.
  std::vector<platform_test::MenuItem> OpenMenuOn(int view) {
    viewer_->menuFor = view;
    if (!PointAtVideoWindow(*viewer_)) return {};
    ClickButton(3);
    if (!platform_test::WaitForMenuOpen(10000)) return {};
    return platform_test::OpenMenuItems();
  }

  // Returns once the video window's thread has handled everything posted to it so far: a
  // left-button release posted now comes back to the host as its notification.
  void SyncVideoThread() {
    const LPARAM marker = kSyncBase + ++syncs_;
    PostMessageW(video_, WM_LBUTTONUP, 0, marker);
    ASSERT_TRUE(host_->log.WaitFor([&](const std::vector<platform_tests::Received>& log) {
      for (const auto& r : log) {
        if (r.message == MSG_VIEW_CLICKED && r.lParam == marker) return true;
      }
      return false;
    }));
  }

  void Choose(UINT id) {
    const int closed = viewer_->menusClosed.load();
    ASSERT_TRUE(platform_test::ChooseMenuItem(id));
    ASSERT_TRUE(WaitUntil([&] { return viewer_->menusClosed.load() > closed; }));
    SyncVideoThread();
  }

  // The SDK calls since the last ClearLog, each without its result.
  static std::vector<std::string> SdkCalls() {
    std::vector<char> buffer(static_cast<size_t>(SdkSim_ReadLog(nullptr, 0)) + 1);
    SdkSim_ReadLog(buffer.data(), static_cast<int>(buffer.size()));
    std::vector<std::string> out;
    std::istringstream lines(buffer.data());
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("control ", 0) == 0) continue;
      out.push_back(line.substr(0, line.find(" -> ")));
    }
    return out;
  }

  std::vector<UINT> Checked(const std::vector<platform_test::MenuItem>& items) {
    std::vector<UINT> out;
    for (const auto& it : items) {
      if (it.checked) out.push_back(it.id);
    }
    return out;
  }

  SdkSimRecorder recorder_{};
  std::shared_ptr<RecordingViewer> viewer_;
  int syncs_ = 0;
};

std::string Prefix(Family family) {
  return family == Family::VideoNetClient ? "VideoNetClient_" : "ZWP2PVNClient_";
}

struct QualityRow {
  const char* what;
  Family family;
  bool startHigh;
  UINT command;
  int newType;
  int newQuality;
};

TEST_F(ViewMenu, AQualityCommandReplacesTheViewsStreamOnANewSlot) {
  ScratchDir dir;  // for the log file
  const QualityRow rows[] = {
      {"VideoNetClient low to high", Family::VideoNetClient, false, ID_MENU_HIGH, 1, 2},
      {"VideoNetClient high to low", Family::VideoNetClient, true, ID_MENU_LOW, 4, 1},
      {"P2P low to high", Family::P2P, false, ID_MENU_HIGH, 6, 2},
      {"P2P high to low", Family::P2P, true, ID_MENU_LOW, 4, 1},
      {"VideoNetClient low again", Family::VideoNetClient, false, ID_MENU_LOW, 4, 1},
  };
  int view = 0;
  for (const QualityRow& row : rows) {
    const Started old = StartView(row.family, row.startHigh, view);
    const auto items = OpenMenuOn(view);
    ASSERT_EQ(items.size(), 4u) << row.what;
    EXPECT_EQ(items[0].text, u"\uC800\uD654\uC9C8");
    EXPECT_EQ(items[1].text, u"\uACE0\uD654\uC9C8");
    EXPECT_TRUE(items[2].separator);
    EXPECT_EQ(items[3].text, u"\uB2EB\uAE30");
    EXPECT_EQ(Checked(items), std::vector<UINT>{row.startHigh ? ID_MENU_HIGH : ID_MENU_LOW})
        << row.what;
    // While the menu's loop runs, the render thread keeps drawing and the UI lock is free.
    const int draws = viewer_->draws.load();
    EXPECT_TRUE(WaitUntil([&] { return viewer_->draws.load() > draws + 2; })) << row.what;
    auto locked = std::async(std::launch::async, [&] { return viewer_->LockUi().owns_lock(); });
    ASSERT_EQ(locked.wait_for(std::chrono::seconds(5)), std::future_status::ready) << row.what;
    EXPECT_TRUE(locked.get());

    SdkSim_ClearLog();
    const int nextSlot = g_stream_registry.NextSlot();
    Choose(row.command);
    const int slot = viewer_->m_video_map.Find(view);
    ASSERT_EQ(slot, nextSlot) << row.what << ": the view shows a new slot";
    const ChannelSlot& fresh = viewer_->channelSlots[slot];
    EXPECT_EQ(fresh.quality.load(), row.newQuality) << row.what;
    EXPECT_EQ(fresh.view_channel.load(), kChannel);
    const std::string p = Prefix(row.family);
    const std::string newStream = std::to_string(fresh.hStream.load());
    const std::vector<std::string> expected = {
        p + "RealStreamConnect huser=" + std::to_string(old.huser) +
            " channel=" + std::to_string(kChannel) + " type=" + std::to_string(row.newType),
        p + "StreamMediaCB " + newStream,
        p + "StreamMediaControl " + std::to_string(old.stream) + " 2",
        p + "RealStreamDisconnect " + std::to_string(old.stream),
        p + "StreamMediaControl " + newStream + " 1",
    };
    EXPECT_EQ(SdkCalls(), expected) << row.what;
    const bool high = row.command == ID_MENU_HIGH;
    const std::string log = dir.Read("vms_log.txt");
    const std::string line =
        std::string(high ? "ConMenu_Resolution_HIGH" : "ConMenu_Resolution_LOW") +
        "  key : " + std::to_string(view) + ", channel : " + std::to_string(kChannel) +
        ", view : " + std::to_string(old.slot);
    EXPECT_NE(log.find(line), std::string::npos) << row.what << "\n" << log;
    EXPECT_EQ(log.find("huser : " + std::to_string(old.huser) + "\n") != std::string::npos,
              high && row.family == Family::VideoNetClient)
        << row.what;
    EXPECT_TRUE(WaitUntil([&] { return fresh.hasVideo.load(); })) << row.what << ": new pictures";
    // No view shows the old slot any more: its picture is gone, and none of its stream comes.
    ChannelSlot& left = viewer_->channelSlots[old.slot];
    Sleep(200);
    uint8_t bgr[3];
    EXPECT_FALSE(left.hasVideo.load()) << row.what << ": the old slot holds no picture";
    EXPECT_FALSE(SlotPixel(left, 0, 0, bgr)) << row.what;
    ++view;
  }
}

TEST_F(ViewMenu, CloseStopsTheStreamClearsTheSlotAndTellsTheHost) {
  struct Row {
    const char* what;
    Family family;
    bool started;
  };
  const Row rows[] = {
      {"VideoNetClient", Family::VideoNetClient, true},
      {"P2P", Family::P2P, true},
      {"a stream that has not delivered a picture yet", Family::VideoNetClient, false},
  };
  int view = 0;
  for (const Row& row : rows) {
    const Family family = row.family;
    const Started s = StartView(family, false, view, row.started);
    ASSERT_FALSE(OpenMenuOn(view).empty());
    SdkSim_ClearLog();
    HostNotifications();
    Choose(ID_MENU_EXIT);
    const std::string p = Prefix(family);
    const std::vector<std::string> expected = {
        p + "StreamMediaControl " + std::to_string(s.stream) + " 2",
        p + "RealStreamDisconnect " + std::to_string(s.stream)};
    EXPECT_EQ(SdkCalls(), expected) << row.what;
    const ChannelSlot& slot = viewer_->channelSlots[s.slot];
    EXPECT_FALSE(slot.hasVideo.load());
    EXPECT_EQ(slot.quality.load(), 0);
    EXPECT_EQ(viewer_->m_video_map.Find(view), s.slot) << "the view keeps its slot";
    bool closed = false;
    for (const auto& r : HostNotifications()) {
      closed |=
          r.message == MSG_VIEW_CLOSED && r.wParam == static_cast<WPARAM>(s.slot) && r.lParam == 0;
    }
    EXPECT_TRUE(closed) << row.what << ": message 2000 with the slot reached the host";
    Sleep(200);
    EXPECT_FALSE(slot.hasVideo.load())
        << row.what << ": no picture of the closed stream came after";
    ++view;
  }
}

TEST_F(ViewMenu, AQualityChangeWhoseConnectFailsKeepsTheOldStream) {
  const Started old = StartView(Family::VideoNetClient, false, 0);
  ASSERT_FALSE(OpenMenuOn(0).empty());
  SdkSim_FailNext("VideoNetClient_RealStreamConnect", VNC_ERR_CHANNEL);
  SdkSim_ClearLog();
  const int nextSlot = g_stream_registry.NextSlot();
  platform_test::ConsoleCaptureBegin();
  Choose(ID_MENU_HIGH);
  const auto console = platform_test::ConsoleCaptureEnd();
  EXPECT_EQ(viewer_->m_video_map.Find(0), old.slot) << "the view keeps its stream";
  EXPECT_EQ(g_stream_registry.NextSlot(), nextSlot) << "no slot was taken";
  for (const std::string& call : SdkCalls()) {
    EXPECT_EQ(call.find("StreamMediaControl"), std::string::npos) << call;
    EXPECT_EQ(call.find("Disconnect"), std::string::npos) << call;
  }
  bool said = false;
  for (const auto& r : console) said |= r.second.find("keeps its stream") != std::string::npos;
  EXPECT_TRUE(said) << "the console says why nothing changed";
  const int64_t delivered = SdkSim_FramesDelivered();
  EXPECT_TRUE(WaitUntil([&] { return SdkSim_FramesDelivered() > delivered + 5; }))
      << "the old stream still runs";
}

TEST_F(ViewMenu, CommandsOnAViewWithoutALiveStreamDoNothing) {
  // View 0: its slot was taken over by a playback registration of another stream.
  const Started live = StartView(Family::VideoNetClient, false, 0);
  const int64_t playback = ConnectThroughLibrary(Family::VideoNetClient, live.huser, 5, false);
  ASSERT_EQ(kvVideoNetClient_HistoryStreamCB(playback, live.huser, live.slot), 0);
  struct Row {
    const char* what;
    int view;
    UINT command;
  };
  const Row rows[] = {
      {"low on a playback slot", 0, ID_MENU_LOW}, {"high on a playback slot", 0, ID_MENU_HIGH},
      {"low before any picture", 1, ID_MENU_LOW}, {"close before any picture", 1, ID_MENU_EXIT},
      {"high on an empty view", 7, ID_MENU_HIGH}, {"close on an empty view", 7, ID_MENU_EXIT},
  };
  for (const Row& row : rows) {
    const int slot = viewer_->m_video_map.Find(row.view);
    const auto items = OpenMenuOn(row.view);
    ASSERT_EQ(items.size(), 4u) << row.what;
    if (slot < 0) {
      EXPECT_TRUE(Checked(items).empty()) << row.what << ": no check mark";
    }
    SdkSim_ClearLog();
    HostNotifications();
    Choose(row.command);
    EXPECT_EQ(SdkCalls(), std::vector<std::string>{}) << row.what;
    EXPECT_EQ(viewer_->m_video_map.Find(row.view), slot) << row.what;
    for (const auto& r : HostNotifications()) {
      EXPECT_NE(r.message, MSG_VIEW_CLOSED) << row.what;
    }
  }
}

}  // namespace
}  // namespace real_input
