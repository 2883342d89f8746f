// The wall's popup menu, opened by a real right click in the video window: its items and check
// marks, and its three commands with the SDK calls they make, the slots they take and the
// message they post to the host.
#include <chrono>
#include <future>
#include <thread>

#include "viewer_fixture.h"

namespace real_input {
namespace {

constexpr int kChannel = 3;
constexpr LPARAM kSyncBase = 0x5000;

// The simulated recorders, the streams of views and the reading of what the commands did, over
// whichever viewer the fixture puts on the video window.
class MenuCommands : public HostedVideoWindow {
 protected:
  void SetUp() override {
    HostedVideoWindow::SetUp();
    if (HasFatalFailure()) return;
    SdkSim_Reset();
    recorder_ = UseRecorder(0);
    kvVideoNetClient_Start();
    kvZWP2PVNClient_Start();
  }
  void TearDown() override {
    HostedVideoWindow::TearDown();
    SdkSim_Reset();
  }
  virtual RenderMain& Viewer() = 0;

  struct Started {
    int huser;
    int64_t stream;
    int slot;
  };
  // A live stream of channel shown in view; with frames when start is set.
  Started StartView(Family family, bool high, int view, bool start = true, int channel = kChannel) {
    RenderMain& viewer = Viewer();
    Started s{LoginThroughLibrary(family, recorder_), -1, -1};
    s.stream = ConnectThroughLibrary(family, s.huser, channel, high);
    EXPECT_EQ(RegisterThroughLibrary(family, s.stream, s.huser, view), 0);
    s.slot = viewer.m_video_map.Find(view);
    if (start) {
      ControlThroughLibrary(family, s.stream, 1);
      EXPECT_TRUE(WaitUntil([&] { return viewer.channelSlots[s.slot].hasVideo.load(); }))
          << "the stream delivers pictures";
    }
    return s;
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

  // The size of the picture that slot holds now (0 x 0 before any).
  std::pair<int, int> PictureSize(int slot) {
    ChannelSlot& s = Viewer().channelSlots[slot];
    std::lock_guard<std::mutex> lock(s.frameMutex);
    return {s.frameMat.cols, s.frameMat.rows};
  }

  SdkSimRecorder recorder_{};
  int syncs_ = 0;
};

// The popup menu on a viewer that only records, so the test says which view it opens on.
class ViewMenu : public MenuCommands {
 protected:
  void SetUp() override {
    MenuCommands::SetUp();
    if (HasFatalFailure()) return;
    viewer_ = InstallViewer(true);
    ASSERT_TRUE(WaitUntil([&] { return viewer_->draws.load() > 2; })) << "the screen draws";
  }
  RenderMain& Viewer() override { return *viewer_; }

  // Right-clicks the video window with the wall's menu set to open for view.
  std::vector<platform_test::MenuItem> OpenMenuOn(int view) {
    viewer_->menuFor = view;
    if (!PointAtVideoWindow(*viewer_)) return {};
    ClickButton(3);
    if (!platform_test::WaitForMenuOpen(10000)) return {};
    return platform_test::OpenMenuItems();
  }

  void Choose(UINT id) {
    const int closed = viewer_->menusClosed.load();
    ASSERT_TRUE(platform_test::ChooseMenuItem(id));
    ASSERT_TRUE(WaitUntil([&] { return viewer_->menusClosed.load() > closed; }));
    SyncVideoThread();
  }

  void Select(int view) {
    const auto lock = viewer_->LockUi();
    viewer_->selectedView = view + 1;
  }

  std::vector<UINT> Checked(const std::vector<platform_test::MenuItem>& items) {
    std::vector<UINT> out;
    for (const auto& it : items) {
      if (it.checked) out.push_back(it.id);
    }
    return out;
  }

  std::shared_ptr<RecordingViewer> viewer_;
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
        // Started while the old one still runs, which is given up only for a started stream.
        p + "StreamMediaControl " + newStream + " 1",
        p + "StreamMediaControl " + std::to_string(old.stream) + " 2",
        p + "RealStreamDisconnect " + std::to_string(old.stream),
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
    uint8_t rgb[3];
    EXPECT_FALSE(left.hasVideo.load()) << row.what << ": the old slot holds no picture";
    EXPECT_FALSE(SlotPixel(left, 0, 0, rgb)) << row.what;
    ++view;
  }
}

// As Win32 menus do, the wall's menu tells the window it opens for to cancel its mode (a drag,
// its capture) before it takes the pointer, when that window is the opening thread's own: one
// of another thread has no capture of this thread's, and may be waiting for it.
TEST_F(HostedVideoWindow, TheMenuCancelsTheModeOfItsThreadsOwnWindowBeforeItOpens) {
  const struct {
    const char* what;
    bool onWindowThread;
    int cancels;
  } rows[] = {
      {"opened on the thread of the window", true, 1},
      {"opened on another thread", false, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    auto viewer = std::make_shared<RecordingViewer>();
    viewer->Create(child_, false);  // the screen on a window of the host's thread
    viewer->menuFor = 0;
    g_render_main.Exchange(viewer);
    child_log_.Clear();
    RecordingViewer* const v = viewer.get();
    const auto open = [v] { v->GlKeyEvent(KeyEvent_RButtonUp, 10, 10, 0); };
    std::thread other;
    if (row.onWindowThread) {
      host_->pump.Start(open);
    } else {
      other = std::thread(open);
    }
    ASSERT_TRUE(platform_test::WaitForMenuOpen(10000));
    EXPECT_EQ(MessageLog::Count(child_log_.Snapshot(), WM_CANCELMODE), row.cancels);
    ASSERT_TRUE(platform_test::CancelMenu());
    ASSERT_TRUE(WaitUntil([&] { return v->menusClosed.load() == 1; }));
    if (other.joinable()) other.join();
    g_render_main.Exchange(nullptr);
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

// A recorder that allows one stream a channel refuses the new quality while the old one runs:
// the old stream goes first, and when the new one still does not come, the old quality comes
// back, so the view keeps video either way.
TEST_F(ViewMenu, AQualityChangeTheRecorderRefusesStopsTheOldStreamFirstAndKeepsVideo) {
  recorder_.streams_per_channel = 1;
  ASSERT_EQ(SdkSim_AddRecorder(&recorder_), 0);
  struct Row {
    const char* what;
    Family family;
    int armed;  // connects of the new quality refused besides the stream limit's
    int channel;
    int newType;
    int shownQuality;
    std::pair<int, int> shownSize;
    const char* line;
  };
  const Row rows[] = {
      {"VideoNetClient, one stream a channel",
       Family::VideoNetClient,
       0,
       4,
       1,
       2,
       {1280, 720},
       "was refused"},
      {"P2P, one stream a channel", Family::P2P, 0, 5, 6, 2, {1280, 720}, "was refused"},
      {"VideoNetClient, the second connect refused too",
       Family::VideoNetClient,
       2,
       6,
       1,
       1,
       {640, 360},
       "the old quality is connected again"},
  };
  int view = 0;
  for (const Row& row : rows) {
    const Started old = StartView(row.family, false, view, true, row.channel);
    const std::string p = Prefix(row.family);
    ASSERT_FALSE(OpenMenuOn(view).empty()) << row.what;
    for (int i = 0; i < row.armed; ++i) {
      SdkSim_FailNext((p + "RealStreamConnect").c_str(), SDK_SIM_ERR_STREAM_LIMIT);
    }
    SdkSim_ClearLog();
    platform_test::ConsoleCaptureBegin();
    Choose(ID_MENU_HIGH);
    const auto console = platform_test::ConsoleCaptureEnd();

    const int slot = Viewer().m_video_map.Find(view);
    ASSERT_NE(slot, old.slot) << row.what << ": the view shows the stream connected last";
    const std::string newStream = std::to_string(Viewer().channelSlots[slot].hStream.load());
    const std::string connect = p + "RealStreamConnect huser=" + std::to_string(old.huser) +
                                " channel=" + std::to_string(row.channel) + " type=";
    std::vector<std::string> expected = {
        connect + std::to_string(row.newType),
        p + "StreamMediaControl " + std::to_string(old.stream) + " 2",
        p + "RealStreamDisconnect " + std::to_string(old.stream),
        connect + std::to_string(row.newType),
    };
    if (row.armed == 2) expected.push_back(connect + "4");
    expected.push_back(p + "StreamMediaCB " + newStream);
    expected.push_back(p + "StreamMediaControl " + newStream + " 1");
    EXPECT_EQ(SdkCalls(), expected) << row.what;
    EXPECT_EQ(Viewer().channelSlots[slot].quality.load(), row.shownQuality) << row.what;
    EXPECT_TRUE(WaitUntil([&] { return PictureSize(slot) == row.shownSize; }))
        << row.what << ": pictures of the quality shown arrive at the view's slot";
    bool said = false;
    for (const auto& r : console) {
      said |= r.first == (FOREGROUND_RED | FOREGROUND_INTENSITY) &&
              r.second.find(row.line) != std::string::npos;
    }
    EXPECT_TRUE(said) << row.what << ": a red line says what happened";
    ++view;
  }
}

TEST_F(ViewMenu, AQualityChangeWithNoStreamAtAllLeavesTheViewOnItsStoppedSlot) {
  const Started old = StartView(Family::VideoNetClient, false, 0);
  ASSERT_FALSE(OpenMenuOn(0).empty());
  for (int i = 0; i < 3; ++i) SdkSim_FailNext("VideoNetClient_RealStreamConnect", VNC_ERR_CHANNEL);
  SdkSim_ClearLog();
  const int nextSlot = g_stream_registry.NextSlot();
  Choose(ID_MENU_LOW);
  EXPECT_EQ(Viewer().m_video_map.Find(0), old.slot);
  EXPECT_EQ(g_stream_registry.NextSlot(), nextSlot) << "no slot was taken";
  int connects = 0;
  for (const std::string& call : SdkCalls()) {
    connects += call.find("RealStreamConnect") != std::string::npos;
    EXPECT_EQ(call.find("StreamMediaCB"), std::string::npos) << call;
  }
  EXPECT_EQ(connects, 3) << "the new quality twice, the old once";
}

// The menu's command acts on the view it was opened on; a command that no menu produced, as a
// host posts for its own toolbar, acts on the selected view, even after a cancelled menu.
TEST_F(ViewMenu, AMenusCommandActsOnItsViewAndAnyOtherOnTheSelectedView) {
  const Started first = StartView(Family::VideoNetClient, false, 0, true, 3);
  const Started second = StartView(Family::VideoNetClient, false, 1, true, 5);
  const std::string stopFirst =
      "VideoNetClient_StreamMediaControl " + std::to_string(first.stream) + " 2";
  const std::string stopSecond =
      "VideoNetClient_StreamMediaControl " + std::to_string(second.stream) + " 2";

  Select(0);
  ASSERT_FALSE(OpenMenuOn(0).empty());
  Select(1);  // the selection moves while the menu is open
  SdkSim_ClearLog();
  Choose(ID_MENU_EXIT);
  auto calls = SdkCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), stopFirst) << "the menu's view";

  ASSERT_FALSE(OpenMenuOn(0).empty());
  ASSERT_TRUE(platform_test::CancelMenu());
  ASSERT_TRUE(WaitUntil([&] { return viewer_->menusClosed.load() == 2; }));
  SdkSim_ClearLog();
  PostMessageW(video_, WM_COMMAND, ID_MENU_EXIT, 0);
  SyncVideoThread();
  calls = SdkCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), stopSecond) << "the selected view";
}

// A viewer replaced while its menu is open takes its menu's command with it: the new viewer's
// views, whatever the selection there, are not touched.
TEST_F(ViewMenu, ACommandOfAMenuWhoseViewerWasReplacedDoesNothing) {
  StartView(Family::VideoNetClient, false, 3, true, 3);
  const std::shared_ptr<RecordingViewer> menuViewer = viewer_;
  ASSERT_FALSE(OpenMenuOn(3).empty());
  viewer_ = InstallViewer(false);
  const Started shown = StartView(Family::VideoNetClient, false, 0, true, 5);
  SdkSim_ClearLog();
  HostNotifications();
  const int closed = menuViewer->menusClosed.load();
  ASSERT_TRUE(platform_test::ChooseMenuItem(ID_MENU_EXIT));
  ASSERT_TRUE(WaitUntil([&] { return menuViewer->menusClosed.load() > closed; }));
  SyncVideoThread();
  EXPECT_EQ(SdkCalls(), std::vector<std::string>{});
  for (const auto& r : HostNotifications()) EXPECT_NE(r.message, MSG_VIEW_CLOSED);
  const int64_t stored = viewer_->stats.picturesStored.load();
  EXPECT_TRUE(WaitUntil([&] { return viewer_->stats.picturesStored.load() > stored + 5; }))
      << "the new viewer's view 0 goes on";
  EXPECT_EQ(viewer_->m_video_map.Find(0), shown.slot);
}

// An event that began before the viewer was replaced may open its menu only after: that menu is
// ended too, and kvVideoGLCreate returns once it has.
TEST_F(ViewMenu, AMenuThatOpensAfterTheViewerWasReplacedIsEndedToo) {
  std::promise<void> open;
  std::shared_future<void> opening = open.get_future().share();
  viewer_->initialised = true;  // the recording viewer has no init hook to say so
  viewer_->menuFor = 0;
  viewer_->beforeMenu = [opening] { opening.wait(); };
  std::thread host([] { kvVideoGLEvent(KeyEvent_RButtonUp, 10, 10, 0); });
  ASSERT_TRUE(WaitUntil([&] {
    for (const Event& e : viewer_->TakeEvents()) {
      if (std::get<0>(e) == KeyEvent_RButtonUp) return true;
    }
    return false;
  }));
  const int opened = platform_test::MenusOpened();
  const std::weak_ptr<RecordingViewer> old = viewer_;
  viewer_.reset();
  auto replaced = std::async(std::launch::async, [] { kvVideoGLCreate(); });
  // Long enough for the first cancel to have reached a window without a menu.
  Sleep(300);
  open.set_value();
  EXPECT_TRUE(replaced.wait_for(std::chrono::seconds(3)) == std::future_status::ready)
      << "well under the 10 s wait";
  replaced.wait();
  platform_test::CancelMenu();  // a menu left open would keep the event's thread
  host.join();
  EXPECT_EQ(platform_test::MenusOpened(), opened + 1) << "the menu did open";
  EXPECT_TRUE(old.expired()) << "the old viewer and its render thread are gone";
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

// The real wall on the video window, as a host runs it: its own toolbar or keys post the
// commands to the video window for the view the user selected with a click.
class HostCommands : public MenuCommands {
 protected:
  void SetUp() override {
    MenuCommands::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(kvWindowSetPosition(video_, 0, 0, 640, 480), 0);
    kvVideoGLCreate();
    StartViewer();
  }
  void TearDown() override {
    viewer_.reset();
    MenuCommands::TearDown();
  }
  RenderMain& Viewer() override { return *viewer_; }

  // Puts the viewer that kvVideoGLCreate made on the video window, as a host does next.
  void StartViewer() {
    viewer_ = g_render_main.Get();
    kvVideoGLStart(video_);
    ASSERT_TRUE(WaitUntil([&] { return viewer_->initialised.load(); }));
    kvVideoGLResize(640, 480);
    // The cells take their places with the next frame.
    const int64_t frames = viewer_->stats.framesDrawn.load();
    ASSERT_TRUE(WaitUntil([&] { return viewer_->stats.framesDrawn.load() > frames + 1; }));
  }

  std::shared_ptr<RenderMain> viewer_;
};

TEST_F(HostCommands, CommandsPostedByTheHostActOnTheViewSelectedWithAClick) {
  ScratchDir dir;  // for the log file
  const Started other = StartView(Family::VideoNetClient, false, 0, true, 3);
  Started shown = StartView(Family::VideoNetClient, false, 1, true, 5);
  // View 1 is the top-right cell of the 2 x 2 grid (cells of 319 x 239).
  kvVideoGLEvent(KeyEvent_MouseMove, 400, 100, 0);
  kvVideoGLEvent(KeyEvent_LButtonDown, 400, 100, 0);
  kvVideoGLEvent(KeyEvent_LButtonUp, 400, 100, 0);
  {
    const auto lock = viewer_->LockUi();
    ASSERT_EQ(viewer_->selectedView, 2) << "the click selected view 1";
  }
  const std::string p = "VideoNetClient_";
  const std::string huser = std::to_string(shown.huser);
  struct Row {
    UINT command;
    int type;
  };
  const Row rows[] = {{ID_MENU_LOW, 4}, {ID_MENU_HIGH, 1}};
  for (const Row& row : rows) {
    SdkSim_ClearLog();
    PostMessageW(video_, WM_COMMAND, row.command, 0);
    SyncVideoThread();
    const int slot = viewer_->m_video_map.Find(1);
    ASSERT_NE(slot, shown.slot) << row.command << ": view 1 shows a new slot";
    const int64_t fresh = viewer_->channelSlots[slot].hStream.load();
    const std::vector<std::string> expected = {
        p + "RealStreamConnect huser=" + huser + " channel=5 type=" + std::to_string(row.type),
        p + "StreamMediaCB " + std::to_string(fresh),
        p + "StreamMediaControl " + std::to_string(fresh) + " 1",
        p + "StreamMediaControl " + std::to_string(shown.stream) + " 2",
        p + "RealStreamDisconnect " + std::to_string(shown.stream),
    };
    EXPECT_EQ(SdkCalls(), expected) << row.command;
    shown = Started{shown.huser, fresh, slot};
  }
  EXPECT_EQ(viewer_->m_video_map.Find(0), other.slot) << "view 0 is left alone";

  ASSERT_TRUE(WaitUntil([&] { return viewer_->channelSlots[shown.slot].hasVideo.load(); }));
  SdkSim_ClearLog();
  HostNotifications();
  constexpr LPARAM kHostData = 77;
  PostMessageW(video_, WM_COMMAND, ID_MENU_EXIT, kHostData);
  SyncVideoThread();
  const std::vector<std::string> expected = {
      p + "StreamMediaControl " + std::to_string(shown.stream) + " 2",
      p + "RealStreamDisconnect " + std::to_string(shown.stream)};
  EXPECT_EQ(SdkCalls(), expected);
  EXPECT_FALSE(viewer_->channelSlots[shown.slot].hasVideo.load());
  int closed = 0;
  for (const auto& r : HostNotifications()) {
    closed += r.message == MSG_VIEW_CLOSED && r.wParam == static_cast<WPARAM>(shown.slot) &&
              r.lParam == kHostData;
  }
  EXPECT_EQ(closed, 1) << "message 2000 with view 1's slot and the host's lParam";
}

// A new viewer ends the popup menu of the one it replaces, wherever that menu runs: the old
// viewer, whose render thread draws on the same window, is gone when kvVideoGLCreate returns,
// which is at once rather than after the wait for those who still hold it.
TEST_F(HostCommands, ANewViewerEndsTheOldOnesOpenMenuAndStopsItsRenderThreadAtOnce) {
  struct Row {
    const char* what;
    bool hostThread;  // opened through kvVideoGLEvent on a thread of the host, else by a click
  };
  const Row rows[] = {
      {"a right click in the video window, the menu on its thread", false},
      {"kvVideoGLEvent on a host thread, the menu on that thread", true},
  };
  for (const Row& row : rows) {
    std::thread host;
    if (row.hostThread) {
      // View 0 is the top-left cell of the 2 x 2 grid.
      host = std::thread([] {
        kvVideoGLEvent(KeyEvent_RButtonDown, 100, 100, 0);
        kvVideoGLEvent(KeyEvent_RButtonUp, 100, 100, 0);
      });
    } else {
      MovePointer(kHostX + 100, kHostY + 100);
      ClickButton(3);
    }
    ASSERT_TRUE(platform_test::WaitForMenuOpen(10000)) << row.what;
    ASSERT_EQ(platform_test::OpenMenuItems().size(), 4u) << row.what << ": the wall's menu";
    const std::weak_ptr<RenderMain> old = viewer_;
    viewer_.reset();
    const int64_t before = old.lock()->stats.framesDrawn.load();
    EXPECT_TRUE(WaitUntil([&] { return old.lock()->stats.framesDrawn.load() > before + 2; }))
        << row.what << ": the old viewer draws while its menu is open";

    const auto begin = std::chrono::steady_clock::now();
    kvVideoGLCreate();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - begin);
    EXPECT_LT(took.count(), 3000) << row.what << ": well under the 10 s wait";
    EXPECT_TRUE(old.expired()) << row.what << ": the old viewer, render thread and all, is gone";
    EXPECT_TRUE(platform_test::WaitForMenuClosed(0)) << row.what << ": its menu is closed";

    platform_test::CancelMenu();
    ASSERT_TRUE(platform_test::WaitForMenuClosed(10000));
    if (host.joinable()) host.join();
    ASSERT_TRUE(WaitUntil([&] { return old.expired(); }));
    StartViewer();
  }
}

}  // namespace
}  // namespace real_input
