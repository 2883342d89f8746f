// Unloading the library while 16 streams of both SDKs deliver: the frame callbacks are shut out
// and the decoder stops before the other globals go. Runs in a child process, whose exit
// destroys the globals exactly as an unload does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "kvar_video.h"
#include "library_globals.h"
#include "render_main.h"
#include "stream_test_support.h"

namespace {

[[noreturn]] void RunSixteenStreamsThenExit() {
  constexpr int kStreams = 16;
  const SdkSimRecorder rec = UseRecorder(0xAAAA, kStreams);  // odd channels H.265
  g_render_main.Exchange(std::make_shared<RenderMain>());
  const std::shared_ptr<RenderMain> viewer = g_render_main.Get();
  if (kvVideoNetClient_Start() != 0 || kvZWP2PVNClient_Start() != 0) std::exit(2);
  const int vncUser = LoginThroughLibrary(Family::VideoNetClient, rec);
  const int p2pUser = LoginThroughLibrary(Family::P2P, rec);
  for (int ch = 0; ch < kStreams; ++ch) {
    const Family family = ch % 4 < 2 ? Family::VideoNetClient : Family::P2P;
    const int huser = family == Family::P2P ? p2pUser : vncUser;
    const int64_t stream = ConnectThroughLibrary(family, huser, ch, false);
    if (RegisterThroughLibrary(family, stream, huser, ch) != 0) std::exit(3);
    if (ControlThroughLibrary(family, stream, 1) != 0) std::exit(4);
  }
  const bool allShowing = WaitUntil([&] {
    for (int view = 0; view < kStreams; ++view) {
      if (!viewer->channelSlots[viewer->m_video_map.Find(view)].hasVideo) return false;
    }
    return true;
  });
  if (!allShowing) std::exit(5);
  std::exit(0);  // streams still running: the SDKs keep calling back during the teardown
}

TEST(Unload, WithSixteenStreamsRunningEndsCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunSixteenStreamsThenExit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
