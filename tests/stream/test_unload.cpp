// Unloading the library while 16 streams of both SDKs deliver: the frame callbacks are shut out,
// the library's streams are stopped at their SDKs and the decoder stops before the other globals
// go; no callback reaches the library after, while a stream the host runs on the SDK itself goes
// on; a stream the library connected itself is disconnected. Runs in a child process, whose exit
// destroys the globals exactly as an unload does.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "kvar_video.h"
#include "library_globals.h"
#include "render_main.h"
#include "stream_test_support.h"
#include "view_streams.h"

namespace {

constexpr int kStreams = 16;

// Trivially destructible, so they still hold when the witness reads them.
std::atomic<bool> g_witness_armed{false};
StreamIdentity g_live_streams[kStreams];
int g_live_count = 0;
RenderMain* g_viewer = nullptr;
std::atomic<int64_t> g_own_frames{0};  // frames of the host's own stream, past the library

int CountOwnFrame(int64_t, const VideoNetFrameInfo*, void*) {
  g_own_frames.fetch_add(1);
  return 0;
}

// Takes nothing: the rebuilt decoder is never started, so what reaches it stays queued.
class IdleSink : public FrameSink {
 public:
  void StoreFrame(int, int, int, PictureBuffer&, int, const StoreGuard&) override {}
};

// Built before the library's globals (this file links ahead of the library), so it is destroyed
// after them; the simulated network, built in its constructor, outlives both. Its destructor
// thus runs once the library's globals are gone while the SDKs keep calling back. It rebuilds
// the registry, with the live streams registered again, and an idle decoder where the old ones
// were: a callback that still reached either after the orderly stop leaves packets queued in it.
// The SDK goes on delivering the host's own stream, and only that one.
struct TeardownWitness {
  TeardownWitness() { SdkSim_FramesDelivered(); }
  ~TeardownWitness() {
    if (!g_witness_armed) return;
    if (!LibraryClosing()) std::_Exit(7);  // destroyed too early: the test would prove nothing
    new (static_cast<void*>(&g_stream_registry)) StreamRegistry;
    for (int i = 0; i < g_live_count; ++i) {
      SlotRegistration reg;
      g_stream_registry.RegisterLive(g_live_streams[i], i, *g_viewer, &reg);
    }
    new (static_cast<void*>(&g_decoder)) MultiChannelDecoder(*new IdleSink);
    const int64_t now = SdkSim_FramesDelivered();
    const int64_t own = g_own_frames.load();
    const bool more =
        WaitUntil([&] { return g_own_frames.load() >= own + 40; }, std::chrono::seconds(20));
    if (!more) std::_Exit(6);
    const int64_t others = (SdkSim_FramesDelivered() - now) - (g_own_frames.load() - own);
    if (others > 1) std::_Exit(9);  // one may complete between the two reads
    std::_Exit(g_decoder.GetStats().peakQueuedBytes == 0 ? 0 : 8);
  }
} g_teardown_witness;

// Destroyed after the library's globals, like the witness above: the quality change's stream,
// which only the library knew, was disconnected at its SDK by then.
int64_t g_library_stream = -1;
struct DisconnectWitness {
  ~DisconnectWitness() {
    if (g_library_stream < 0) return;
    if (!LibraryClosing()) std::_Exit(7);
    std::string log(static_cast<size_t>(SdkSim_ReadLog(nullptr, 0)) + 1, '\0');
    SdkSim_ReadLog(log.data(), static_cast<int>(log.size()));
    const std::string line =
        "VideoNetClient_RealStreamDisconnect " + std::to_string(g_library_stream) + " -> 0";
    std::_Exit(log.find(line) == std::string::npos ? 11 : 0);
  }
} g_disconnect_witness;

[[noreturn]] void RunSixteenStreamsThenExit() {
  const SdkSimRecorder rec = UseRecorder(0xAAAA, kStreams);  // odd channels H.265
  g_render_main.Exchange(std::make_shared<RenderMain>());
  const std::shared_ptr<RenderMain> viewer = g_render_main.Get();
  g_viewer = viewer.get();
  new std::shared_ptr<RenderMain>(viewer);  // never released: the witness registers with it
  if (kvVideoNetClient_Start() != 0 || kvZWP2PVNClient_Start() != 0) std::exit(2);
  const int vncUser = LoginThroughLibrary(Family::VideoNetClient, rec);
  const int p2pUser = LoginThroughLibrary(Family::P2P, rec);
  // The host's own stream of channel 0, straight on the SDK.
  int64_t own = -1;
  const StreamConnectInfo ownInfo{0, 1, VNC_STREAM_LOW};
  if (VideoNetClient_RealStreamConnect(&own, vncUser, &ownInfo) != 0 ||
      VideoNetClient_StreamMediaCB(own, CountOwnFrame, nullptr) != 0 ||
      VideoNetClient_StreamMediaControl(own, 1) != 0) {
    std::exit(2);
  }
  // Every fourth stream is played back into a slot of its own, whose callback pushes straight
  // to the decoder.
  std::vector<int> slots;
  for (int ch = 0; ch < kStreams; ++ch) {
    const Family family = ch % 4 < 2 ? Family::VideoNetClient : Family::P2P;
    const int huser = family == Family::P2P ? p2pUser : vncUser;
    const int64_t stream = ConnectThroughLibrary(family, huser, ch, false);
    int result = 0;
    if (ch % 4 == 3) {
      slots.push_back(100 + ch);
      result = kvZWP2PVNClient_HistoryStreamCB(stream, huser, slots.back());
    } else {
      result = RegisterThroughLibrary(family, stream, huser, ch);
      slots.push_back(viewer->m_video_map.Find(ch));
      g_live_streams[g_live_count++] = StreamIdentity{
          family == Family::P2P ? StreamFamily::P2P : StreamFamily::VideoNetClient, stream, huser};
    }
    if (result != 0) std::exit(3);
    if (ControlThroughLibrary(family, stream, 1) != 0) std::exit(4);
  }
  const bool allShowing = WaitUntil([&] {
    for (int slot : slots) {
      if (!viewer->channelSlots[slot].hasVideo) return false;
    }
    return true;
  });
  if (!allShowing) std::exit(5);
  g_witness_armed = true;
  // The streams still run: the SDKs keep calling back during the teardown. The witness ends the
  // process with 0 once none of those callbacks reached the library.
  std::exit(1);
}

[[noreturn]] void ChangeQualityThenExit() {
  const SdkSimRecorder rec = UseRecorder(0);
  g_render_main.Exchange(std::make_shared<RenderMain>());
  const std::shared_ptr<RenderMain> viewer = g_render_main.Get();
  if (kvVideoNetClient_Start() != 0) std::exit(2);
  const int huser = LoginThroughLibrary(Family::VideoNetClient, rec);
  const int64_t stream = ConnectThroughLibrary(Family::VideoNetClient, huser, 3, false);
  if (RegisterThroughLibrary(Family::VideoNetClient, stream, huser, 0) != 0 ||
      ControlThroughLibrary(Family::VideoNetClient, stream, 1) != 0) {
    std::exit(3);
  }
  SlotStream old;
  if (!g_stream_registry.BeginChange(0, *viewer, &old) ||
      !LibraryViewStreams().ReplaceStream(*viewer, old, StreamQuality_High, 0)) {
    std::exit(4);
  }
  g_library_stream = viewer->channelSlots[viewer->m_video_map.Find(0)].hStream.load();
  std::exit(1);
}

TEST(Unload, DisconnectsTheStreamsTheLibraryConnectedItself) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ChangeQualityThenExit(), ::testing::ExitedWithCode(0), "");
}

TEST(Unload, WithSixteenStreamsRunningEndsCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunSixteenStreamsThenExit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
