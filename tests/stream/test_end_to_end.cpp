// From the SDK's frame callback to a picture in the view's channel slot, for both SDK
// families and both codecs, the other picture size after a quality change, and a stream
// stopped and started again.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "channel_decoder.h"
#include "kvar_video.h"
#include "library_globals.h"
#include "render_main.h"
#include "stream_test_support.h"

namespace {

struct EndToEndCase {
  const char* name;
  Family family;
  int codec;
};

// Test names and failure messages show the case by its name.
void PrintTo(const EndToEndCase& c, std::ostream* os) { *os << c.name; }

class StreamEndToEnd : public ::testing::TestWithParam<EndToEndCase> {};

TEST_P(StreamEndToEnd, ViewSlotShowsTheChannelAtEitherQuality) {
  const EndToEndCase& c = GetParam();
  constexpr int kChannel = 3;
  constexpr int kView = 2;
  const SdkSimRecorder rec =
      UseRecorder(c.codec == SDK_SIM_CODEC_H265 ? uint64_t{1} << kChannel : 0);
  SdkSim_Prepare(c.codec, 640, 360, kChannel, 25);
  SdkSim_Prepare(c.codec, 1280, 720, kChannel, 25);
  g_render_main.Exchange(std::make_shared<RenderMain>());
  const std::shared_ptr<RenderMain> viewer = g_render_main.Get();

  ASSERT_EQ(kvVideoNetClient_Start(), 0);
  if (c.family == Family::P2P) {
    ASSERT_EQ(kvZWP2PVNClient_Start(), 0);
  }
  const int huser = LoginThroughLibrary(c.family, rec);
  ASSERT_GT(huser, 0);

  struct Quality {
    bool high;
    int width, height, quality;
  } qualities[] = {{false, 640, 360, StreamQuality_Low}, {true, 1280, 720, StreamQuality_High}};
  int expectedSlot = StreamRegistry::kFirstLiveSlot;
  const int decoders = ChannelDecoder::LiveCount();
  for (const Quality& q : qualities) {
    const int64_t stream = ConnectThroughLibrary(c.family, huser, kChannel, q.high);
    ASSERT_NE(stream, -1);
    ASSERT_EQ(RegisterThroughLibrary(c.family, stream, huser, kView), 0);
    const int slot = viewer->m_video_map.Find(kView);
    ASSERT_EQ(slot, expectedSlot++);
    ChannelSlot& s = viewer->channelSlots[slot];
    EXPECT_EQ(s.hStream, stream);
    EXPECT_EQ(s.huser, huser);
    EXPECT_EQ(s.view_channel, kChannel);
    EXPECT_EQ(s.quality, q.quality);
    ASSERT_EQ(ControlThroughLibrary(c.family, stream, 1), 0);

    EXPECT_TRUE(WaitUntil([&] { return SlotShowsChannel(s, q.width, q.height, kChannel); }))
        << q.width << "x" << q.height;
    EXPECT_TRUE(s.hasVideo);
    EXPECT_TRUE(s.newFrame);
    EXPECT_EQ(s.sourceType, c.family == Family::P2P ? SlotSource_P2P : SlotSource_VideoNetClient);
    // Stopped, the stream keeps its picture but not its decoder; started again, it decodes
    // afresh from its next key frame.
    EXPECT_EQ(ControlThroughLibrary(c.family, stream, 2), 0);
    EXPECT_TRUE(WaitUntil([&] { return ChannelDecoder::LiveCount() == decoders; }))
        << ChannelDecoder::LiveCount() << " decoders";
    EXPECT_TRUE(s.hasVideo);
    const int64_t stored = viewer->stats.picturesStored.load();
    ASSERT_EQ(ControlThroughLibrary(c.family, stream, 1), 0);
    EXPECT_TRUE(WaitUntil([&] { return viewer->stats.picturesStored.load() > stored + 2; }));
    EXPECT_TRUE(SlotShowsChannel(s, q.width, q.height, kChannel));
    EXPECT_EQ(ControlThroughLibrary(c.family, stream, 2), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    BothFamiliesBothCodecs, StreamEndToEnd,
    ::testing::Values(
        EndToEndCase{"VideoNetClient_H264", Family::VideoNetClient, SDK_SIM_CODEC_H264},
        EndToEndCase{"VideoNetClient_H265", Family::VideoNetClient, SDK_SIM_CODEC_H265},
        EndToEndCase{"P2P_H264", Family::P2P, SDK_SIM_CODEC_H264},
        EndToEndCase{"P2P_H265", Family::P2P, SDK_SIM_CODEC_H265}),
    [](const ::testing::TestParamInfo<EndToEndCase>& info) {
      return std::string(info.param.name);
    });

// Handles above 32 bits: the library keys and prints their low half but must hand the whole
// handle back to the SDK, which knows no other.
TEST(StreamHandles, HandlesAbove32BitsReachTheSdkWhole) {
  constexpr int kChannel = 5;
  constexpr int kView = 1;
  const SdkSimRecorder rec = UseRecorder(0);
  SdkSim_Prepare(SDK_SIM_CODEC_H264, 640, 360, kChannel, 25);
  SdkSim_SetLargeHandles(1);
  g_render_main.Exchange(std::make_shared<RenderMain>());
  const std::shared_ptr<RenderMain> viewer = g_render_main.Get();
  ASSERT_EQ(kvVideoNetClient_Start(), 0);
  ASSERT_EQ(kvZWP2PVNClient_Start(), 0);

  for (Family family : {Family::VideoNetClient, Family::P2P}) {
    SCOPED_TRACE(family == Family::P2P ? "P2P" : "VideoNetClient");
    const int huser = LoginThroughLibrary(family, rec);
    ASSERT_GT(huser, 0);
    const int64_t stream = ConnectThroughLibrary(family, huser, kChannel, false);
    ASSERT_NE(stream, -1);
    ASSERT_GT(static_cast<uint64_t>(stream), uint64_t{0xffffffffu});
    ASSERT_EQ(RegisterThroughLibrary(family, stream, huser, kView), 0);
    ChannelSlot& s = viewer->channelSlots[viewer->m_video_map.Find(kView)];
    EXPECT_EQ(s.hStream, stream);
    ASSERT_EQ(ControlThroughLibrary(family, stream, 1), 0);
    EXPECT_TRUE(WaitUntil([&] { return SlotShowsChannel(s, 640, 360, kChannel); }));
    EXPECT_EQ(ControlThroughLibrary(family, stream, 2), 0);
  }
  SdkSim_SetLargeHandles(0);
}

// A host may create a new viewer while frames are being decoded into the old one: the old one
// must stay whole until the last store into it has finished, and the new one gets the pictures.
TEST(ViewerReplacement, ReplacingTheViewerWhileStreamsDecode) {
  constexpr int kStreams = 4;
  const SdkSimRecorder rec = UseRecorder(0);
  for (int ch = 0; ch < kStreams; ++ch) SdkSim_Prepare(SDK_SIM_CODEC_H264, 640, 360, ch, 25);
  g_render_main.Exchange(std::make_shared<RenderMain>());
  ASSERT_EQ(kvVideoNetClient_Start(), 0);
  const int huser = LoginThroughLibrary(Family::VideoNetClient, rec);
  ASSERT_GT(huser, 0);
  int slots[kStreams];
  for (int ch = 0; ch < kStreams; ++ch) {
    const int64_t stream = ConnectThroughLibrary(Family::VideoNetClient, huser, ch, false);
    ASSERT_NE(stream, -1);
    ASSERT_EQ(RegisterThroughLibrary(Family::VideoNetClient, stream, huser, ch), 0);
    slots[ch] = g_render_main.Get()->m_video_map.Find(ch);
    ASSERT_EQ(ControlThroughLibrary(Family::VideoNetClient, stream, 1), 0);
  }
  ASSERT_TRUE(WaitUntil(
      [&] { return SlotShowsChannel(g_render_main.Get()->channelSlots[slots[0]], 640, 360, 0); }));

  // Each old viewer is released here while the decoder may still be storing into it.
  for (int i = 0; i < 20; ++i) {
    g_render_main.Exchange(std::make_shared<RenderMain>());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const std::shared_ptr<RenderMain> last = g_render_main.Get();
  for (int ch = 0; ch < kStreams; ++ch) {
    EXPECT_TRUE(WaitUntil([&] {
      return SlotShowsChannel(last->channelSlots[slots[ch]], 640, 360, ch);
    })) << "channel "
        << ch;
  }
}

}  // namespace
