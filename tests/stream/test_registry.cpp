// The stream registry: slots, keys that share a hash_key, exhaustion, and the exports' refusals.
#include <gtest/gtest.h>

#include <memory>

#include "kvar_video.h"
#include "library_globals.h"
#include "render_main.h"
#include "stream_registry.h"

namespace {

TEST(StreamRegistry, StreamsThatShareAHashKeyKeepTheirOwnEntriesAndSlots) {
  auto viewer = std::make_shared<RenderMain>();
  StreamRegistry registry;
  const int64_t above32 = (int64_t{1} << 32) + 3;
  struct Row {
    StreamIdentity id;
    int hashKey;
    int channel;
    int quality;
  } rows[] = {
      {{StreamFamily::VideoNetClient, 3, 7}, 307, 1, StreamQuality_Low},
      {{StreamFamily::VideoNetClient, 0, 307}, 307, 2, StreamQuality_High},
      {{StreamFamily::P2P, 3, 7}, 10307, 3, StreamQuality_High},
      {{StreamFamily::VideoNetClient, 103, 7}, 10307, 4, StreamQuality_Unknown},
      {{StreamFamily::VideoNetClient, above32, 7}, 307, 5, StreamQuality_Low},
      {{StreamFamily::P2P, 0x7fffffff, 0x7fffffff},
       static_cast<int>(0x7fffffffu * 101u + 10000u),
       6,
       StreamQuality_Low},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(HashKey(row.id), row.hashKey);
    registry.RecordConnect(row.id, row.channel, row.quality);
  }
  int view = 0;
  for (const Row& row : rows) {
    SlotRegistration reg;
    ASSERT_TRUE(registry.RegisterLive(row.id, view, *viewer, &reg));
    EXPECT_EQ(reg.slot, StreamRegistry::kFirstLiveSlot + view);
    EXPECT_EQ(viewer->m_video_map.Find(view), reg.slot);
    ++view;
  }
  view = 0;
  for (const Row& row : rows) {
    const int slot = StreamRegistry::kFirstLiveSlot + view++;
    EXPECT_EQ(registry.FindSlot(row.id), slot) << row.channel;
    ChannelSlot& s = viewer->channelSlots[slot];
    EXPECT_EQ(s.view_channel, row.channel);
    EXPECT_EQ(s.quality, row.quality);
    EXPECT_EQ(s.hStream, row.id.hStream);  // the full handle, for the SDK calls that close it
    EXPECT_EQ(s.huser, row.id.huser);
  }

  // A key without an entry is dropped, and looking it up creates nothing.
  const StreamIdentity unknown{StreamFamily::P2P, 99, 1};
  EXPECT_EQ(registry.FindSlot(unknown), -1);
  SlotRegistration reg;
  ASSERT_TRUE(registry.RegisterLive(unknown, 50, *viewer, &reg));
  EXPECT_EQ(reg.deviceChannel, 0);
  EXPECT_EQ(reg.quality, StreamQuality_Unknown);
}

TEST(StreamRegistry, RefusesRegistrationsBeyondTheLastSlot) {
  auto viewer = std::make_shared<RenderMain>();
  StreamRegistry registry;
  SlotRegistration reg;
  int last = -1;
  for (int i = 0; registry.RegisterLive({StreamFamily::VideoNetClient, i + 1, 1}, 0, *viewer, &reg);
       ++i) {
    last = reg.slot;
  }
  EXPECT_EQ(last, StreamRegistry::kSlotCount - 1);
  EXPECT_EQ(registry.NextSlot(), StreamRegistry::kSlotCount);
  EXPECT_FALSE(registry.RegisterLive({StreamFamily::P2P, 1, 1}, 7, *viewer, &reg));
  EXPECT_EQ(viewer->m_video_map.Find(7), -1);
  EXPECT_EQ(registry.NextSlot(), StreamRegistry::kSlotCount);
}

TEST(StreamExports, RefuseWithoutViewerBadSlotsAndNullPointers) {
  EXPECT_EQ(kvVideoNetClient_StreamMediaCB(5, 1, 0), KV_ERR_NO_VIEWER);
  EXPECT_EQ(kvZWP2PVNClient_StreamMediaCB(5, 1, 0), KV_ERR_NO_VIEWER);
  EXPECT_EQ(kvVideoNetClient_HistoryStreamCB(5, 1, 3), KV_ERR_NO_VIEWER);
  EXPECT_EQ(g_stream_registry.NextSlot(), StreamRegistry::kFirstLiveSlot);

  g_render_main.Exchange(std::make_shared<RenderMain>());
  EXPECT_EQ(kvVideoNetClient_HistoryStreamCB(5, 1, 2000), KV_ERR_NO_SLOT);
  EXPECT_EQ(kvZWP2PVNClient_HistoryStreamCB(5, 1, -1), KV_ERR_NO_SLOT);
  StreamConnectInfo vnc{0, 1, VNC_STREAM_LOW};
  P2PConnectInfo p2p{};
  int64_t stream = -1;
  int huser = 0;
  EXPECT_EQ(kvVideoNetClient_RealStreamConnect(nullptr, 1, &vnc), KV_ERR_ARGUMENT);
  EXPECT_EQ(kvVideoNetClient_RealStreamConnect(&stream, 1, nullptr), KV_ERR_ARGUMENT);
  EXPECT_EQ(kvZWP2PVNClient_RealStreamConnect(nullptr, 1, &p2p), KV_ERR_ARGUMENT);
  EXPECT_EQ(kvVideoNetClient_UserLogin(nullptr, &huser), KV_ERR_ARGUMENT);
  EXPECT_EQ(kvZWP2PVNClient_UserLogin(nullptr, &huser), KV_ERR_ARGUMENT);
  EXPECT_EQ(kvZWP2PVNClient_TransferCGICommand(1, "GET /System/DeviceInfo", 22, nullptr, &huser),
            KV_ERR_ARGUMENT);
  EXPECT_EQ(kvZWP2PVNClient_GetDeviceVideoQulityBlock(1, 0, nullptr), KV_ERR_ARGUMENT);
  EXPECT_EQ(g_stream_registry.NextSlot(), StreamRegistry::kFirstLiveSlot);
}

}  // namespace
