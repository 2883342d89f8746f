// Broken frames from the recorders: dropped or survived, and the stream goes on.
#include <gtest/gtest.h>

#include <memory>

#include "kvar_video.h"
#include "library_globals.h"
#include "render_main.h"
#include "stream_test_support.h"

namespace {

constexpr int kChannel = 2;
constexpr int kView = 0;

struct LiveStream {
  std::shared_ptr<RenderMain> viewer;
  int64_t stream = -1;
  int slot = -1;
};

// A registered, started low-quality stream of device channel kChannel.
LiveStream StartStream(Family family, int codec, bool startDecoder) {
  const SdkSimRecorder rec = UseRecorder(codec == SDK_SIM_CODEC_H265 ? uint64_t{1} << kChannel : 0);
  SdkSim_Prepare(codec, 640, 360, kChannel, 25);
  LiveStream live;
  g_render_main.Exchange(std::make_shared<RenderMain>());
  live.viewer = g_render_main.Get();
  if (startDecoder) {
    kvVideoNetClient_Start();
  } else {
    VideoNetClient_Start();  // the SDK alone: frames stay in the decoder's queues
  }
  if (family == Family::P2P) kvZWP2PVNClient_Start();
  const int huser = LoginThroughLibrary(family, rec);
  live.stream = ConnectThroughLibrary(family, huser, kChannel, false);
  if (RegisterThroughLibrary(family, live.stream, huser, kView) != 0) return live;
  live.slot = live.viewer->m_video_map.Find(kView);
  ControlThroughLibrary(family, live.stream, 1);
  return live;
}

// The recorders' 19-byte control packets never reach the decoder from VideoNetClient; the P2P
// SDK has none, so its 19-byte frames are queued like any other.
TEST(BadInput, NineteenByteFramesReachTheDecoderOnlyFromP2P) {
  struct Row {
    Family family;
    bool queued;
  } rows[] = {{Family::VideoNetClient, false}, {Family::P2P, true}};
  constexpr int kInjected = 5;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.family == Family::P2P ? "P2P" : "VideoNetClient");
    const int64_t start = SdkSim_FramesDelivered();
    LiveStream live = StartStream(row.family, SDK_SIM_CODEC_H264, false);
    ASSERT_GE(live.slot, 0);
    ASSERT_TRUE(WaitUntil([&] { return g_decoder.QueuedPackets(live.slot) >= 2; }));
    ASSERT_EQ(SdkSim_InjectFrames(live.stream, SDK_SIM_BAD_19_BYTES, kInjected), 0);
    const int64_t injectedAt = SdkSim_FramesDelivered();
    ASSERT_TRUE(WaitUntil([&] { return SdkSim_FramesDelivered() >= injectedAt + kInjected + 3; }));
    ControlThroughLibrary(row.family, live.stream, 2);  // no callback runs once it returns
    // Every callback since start was this stream's; nothing decodes, so all that passed waits.
    const int64_t delivered = SdkSim_FramesDelivered() - start;
    EXPECT_EQ(static_cast<int64_t>(g_decoder.QueuedPackets(live.slot)),
              row.queued ? delivered : delivered - kInjected);
  }
}

struct BadCase {
  const char* name;
  Family family;
  int codec;
  int kind;
};

// Test names and failure messages show the case by its name.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadPayloads : public ::testing::TestWithParam<BadCase> {};

// Truncated, empty, random and oversized payloads crash nothing, and the stream shows its
// pictures again from its next key frame.
TEST_P(BadPayloads, StreamRecoversAtItsNextKeyFrame) {
  const BadCase& c = GetParam();
  LiveStream live = StartStream(c.family, c.codec, true);
  ASSERT_GE(live.slot, 0);
  ChannelSlot& slot = live.viewer->channelSlots[live.slot];
  ASSERT_TRUE(WaitUntil([&] { return SlotShowsChannel(slot, 640, 360, kChannel); }));

  ASSERT_EQ(SdkSim_InjectFrames(live.stream, c.kind, 3), 0);
  // Past the bad frames and the next key frame (one a second at 25 frames a second).
  const int64_t injectedAt = SdkSim_FramesDelivered();
  ASSERT_TRUE(WaitUntil([&] { return SdkSim_FramesDelivered() >= injectedAt + 3 + 30; }));
  slot.hasVideo = false;
  EXPECT_TRUE(WaitUntil([&] { return SlotShowsChannel(slot, 640, 360, kChannel); }));
  ControlThroughLibrary(c.family, live.stream, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BadPayloads,
    ::testing::Values(
        BadCase{"VideoNetClient_truncated", Family::VideoNetClient, SDK_SIM_CODEC_H264,
                SDK_SIM_BAD_TRUNCATED},
        BadCase{"VideoNetClient_zero_length", Family::VideoNetClient, SDK_SIM_CODEC_H264,
                SDK_SIM_BAD_ZERO_LENGTH},
        BadCase{"VideoNetClient_random", Family::VideoNetClient, SDK_SIM_CODEC_H264,
                SDK_SIM_BAD_RANDOM},
        BadCase{"VideoNetClient_oversize", Family::VideoNetClient, SDK_SIM_CODEC_H264,
                SDK_SIM_BAD_OVERSIZE},
        BadCase{"P2P_H265_truncated", Family::P2P, SDK_SIM_CODEC_H265, SDK_SIM_BAD_TRUNCATED},
        BadCase{"P2P_H265_zero_length", Family::P2P, SDK_SIM_CODEC_H265, SDK_SIM_BAD_ZERO_LENGTH},
        BadCase{"P2P_H265_random", Family::P2P, SDK_SIM_CODEC_H265, SDK_SIM_BAD_RANDOM},
        BadCase{"P2P_H265_oversize", Family::P2P, SDK_SIM_CODEC_H265, SDK_SIM_BAD_OVERSIZE}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

}  // namespace
