// The frame hand-off record: a store replaces pixels and geometry together, and a store of a
// channel closed since its packet was queued changes nothing; closing frees the picture.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "channel_slot.h"

namespace {

TEST(ChannelSlot, StoresReplacePixelsAndGeometryTogetherUnlessClosedSince) {
  ChannelSlot slot;
  EXPECT_FALSE(slot.hasVideo);
  EXPECT_FALSE(slot.newFrame);
  EXPECT_EQ(slot.sourceType, SlotSource_None);
  EXPECT_EQ(slot.frameMat.rows, 0);
  EXPECT_TRUE(slot.pixels.empty());

  std::atomic<uint32_t> generation{4};
  struct Row {
    int rows, cols, source;
    uint32_t queuedAt;  // the channel's generation when the packet was queued
    bool stored;
  } rows[] = {
      {1080, 1920, SlotSource_VideoNetClient, 4, true},
      {480, 704, SlotSource_P2P, 4, true},
      {720, 1280, SlotSource_VideoNetClient, 3,
       false},  // closed since: the 704 x 480 picture stays
  };
  int expectRows = 0, expectCols = 0, expectSource = SlotSource_None;
  for (const Row& row : rows) {
    PictureBuffer picture(PictureBytes(row.rows, row.cols), 0x5a);
    const bool stored = slot.StoreFrame(row.rows, row.cols, picture, row.source,
                                        StoreGuard(generation, row.queuedAt));
    EXPECT_EQ(stored, row.stored) << row.cols << "x" << row.rows;
    if (stored) {
      expectRows = row.rows;
      expectCols = row.cols;
      expectSource = row.source;
    }
    EXPECT_EQ(slot.frameMat.rows, expectRows);
    EXPECT_EQ(slot.frameMat.cols, expectCols);
    EXPECT_EQ(slot.pixels.size(), PictureBytes(expectRows, expectCols));
    EXPECT_EQ(slot.sourceType, expectSource);
    EXPECT_TRUE(slot.hasVideo);
    EXPECT_TRUE(slot.newFrame);
  }
}

// Live slots are never handed out again, so a wall that reconnects views leaves hundreds of
// closed slots behind: a closed one must not keep its picture's memory.
TEST(ChannelSlot, ClosingFreesThePictureAndKeepsTheSource) {
  ChannelSlot slot;
  std::atomic<uint32_t> generation{0};
  PictureBuffer picture(PictureBytes(1080, 1920), 0x5a);
  ASSERT_TRUE(slot.StoreFrame(1080, 1920, picture, SlotSource_P2P, StoreGuard(generation, 0)));
  slot.ClearVideo();
  EXPECT_FALSE(slot.hasVideo);
  EXPECT_FALSE(slot.newFrame);
  EXPECT_EQ(slot.pixels.capacity(), 0u);
  EXPECT_EQ(slot.frameMat.rows, 0);
  EXPECT_EQ(slot.sourceType, SlotSource_P2P);
  // The next stream of the slot stores as before.
  PictureBuffer next(PictureBytes(360, 640), 0x11);
  EXPECT_TRUE(slot.StoreFrame(360, 640, next, SlotSource_P2P, StoreGuard(generation, 0)));
  EXPECT_EQ(slot.frameMat.cols, 640);
  EXPECT_EQ(slot.pixels.size(), PictureBytes(360, 640));
}

}  // namespace
