// The stream registry: slots, keys that share a hash_key, exhaustion, and the exports' refusals.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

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

TEST(StreamRegistry, RefusesRegistrationsOnlyWhenEverySlotIsShown) {
  auto viewer = std::make_shared<RenderMain>();
  StreamRegistry registry;
  SlotRegistration reg;
  int last = -1;
  int view = 0;
  // Each on a view of its own, so every slot stays shown.
  for (; registry.RegisterLive({StreamFamily::VideoNetClient, view + 1, 1}, view, *viewer, &reg);
       ++view) {
    last = reg.slot;
  }
  EXPECT_EQ(view, StreamRegistry::kSlotCount - StreamRegistry::kFirstLiveSlot);
  EXPECT_EQ(last, StreamRegistry::kSlotCount - 1);
  EXPECT_EQ(registry.NextSlot(), StreamRegistry::kSlotCount);
  EXPECT_FALSE(registry.RegisterLive({StreamFamily::P2P, 1, 1}, 5000, *viewer, &reg));
  EXPECT_EQ(viewer->m_video_map.Find(5000), -1);
  EXPECT_EQ(registry.NextSlot(), StreamRegistry::kSlotCount);
  EXPECT_EQ(registry.GetStats().reused, 0);
}

// Once the unused slots are gone, registrations take the released ones oldest first, never one
// that a view still shows or that a playback stream uses.
TEST(StreamRegistry, ReusesReleasedSlotsOldestFirstOnceTheUnusedOnesAreGone) {
  auto viewer = std::make_shared<RenderMain>();
  StreamRegistry registry;
  int64_t next = 1;
  auto stream = [&] { return StreamIdentity{StreamFamily::VideoNetClient, next++, 1}; };
  auto reg = [&](const StreamIdentity& id, int view) {
    SlotRegistration r;
    return registry.RegisterLive(id, view, *viewer, &r) ? r.slot : -1;
  };

  // View 0 registered four times: slots 10 to 13, the three it left released in that order,
  // each without its picture.
  const StreamIdentity first = stream();
  ASSERT_EQ(reg(first, 0), 10);
  PictureBuffer picture(PictureBytes(16, 16), 7);
  const std::atomic<uint32_t> generation{0};
  ASSERT_TRUE(viewer->channelSlots[10].StoreFrame(16, 16, picture, SlotSource_VideoNetClient,
                                                  StoreGuard(generation, 0)));
  for (int slot : {11, 12, 13}) ASSERT_EQ(reg(stream(), 0), slot);
  EXPECT_FALSE(viewer->channelSlots[10].hasVideo.load());
  EXPECT_TRUE(viewer->channelSlots[10].pixels.empty());
  EXPECT_EQ(registry.FindSlot(first), -1) << "the left stream's frames are dropped";
  // Every other slot handed out, to views 1 to 1986; view 1 is then closed (slot 14).
  for (int view = 1; view <= 1986; ++view) ASSERT_EQ(reg(stream(), view), 13 + view);
  const StreamIdentity closed{StreamFamily::VideoNetClient, next - 1986, 1};
  SlotStream ended;
  ASSERT_EQ(registry.EndViewStream(1, *viewer, &ended), StreamRegistry::Ending::kEnded);
  EXPECT_EQ(ended.slot, 14);
  EXPECT_EQ(ended.id, closed);
  EXPECT_EQ(registry.FindSlot(closed), -1);
  EXPECT_EQ(registry.EndViewStream(1, *viewer, &ended), StreamRegistry::Ending::kAlreadyEnded);
  // A host plays back into released slot 11.
  SlotRegistration playback;
  StreamIdentity displaced{};
  EXPECT_FALSE(registry.RegisterPlayback({StreamFamily::P2P, 77, 2}, 11, *viewer, &playback,
                                         &displaced))
      << "no live stream held it";

  const struct {
    const char* what;
    int view;
    int slot;  // -1: refused
  } rows[] = {
      {"the oldest released slot", 5000, 10},
      {"the next, past the playback slot", 5001, 12},
      {"none: slot 14 is still shown by closed view 1", 5002, -1},
      {"view 1 registered again takes its own closed slot", 1, 14},
      {"view 5 registered again takes the slot it leaves", 5, 18},
      {"a new view while every slot is shown", 5003, -1},
  };
  for (const auto& row : rows) {
    const StreamIdentity id = stream();
    const int slot = reg(id, row.view);
    EXPECT_EQ(slot, row.slot) << row.what;
    EXPECT_EQ(viewer->m_video_map.Find(row.view), row.slot) << row.what;
    if (slot < 0) continue;
    EXPECT_EQ(registry.FindSlot(id), slot) << row.what;
    EXPECT_EQ(viewer->channelSlots[slot].hStream.load(), id.hStream) << row.what;
  }
  EXPECT_EQ(registry.NextSlot(), StreamRegistry::kSlotCount);
  EXPECT_EQ(registry.GetStats().handedOut, 1990);
  EXPECT_EQ(registry.GetStats().reused, 4);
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
