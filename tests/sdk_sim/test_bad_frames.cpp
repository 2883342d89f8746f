// Injected bad frames arrive in the stream's order with the lengths of their kind, and the
// stream goes on decodably after them; poisoning spoils a payload kept past its callback.
#include <atomic>

#include "h26x_decoder.h"
#include "sim_fixture.h"

using namespace simtest;

namespace {

class BadFrames : public SimTest, public ::testing::WithParamInterface<Sdk> {};

}  // namespace

TEST_P(BadFrames, ArriveInOrderAheadOfTheNextFrame) {
  const Sdk sdk = GetParam();
  int64_t stream = -1;
  ASSERT_EQ(0, connect(sdk, login(sdk), 0, 4, &stream));
  Collector frames;
  std::atomic<bool> saw_null{false};
  frames.setHook([&](Frame& f) { saw_null = saw_null || f.data == nullptr; });
  ASSERT_EQ(0, frames.subscribe(sdk, stream));
  ASSERT_EQ(0, control(sdk, stream, 1));
  ASSERT_TRUE(frames.waitFor(3));
  const int kinds[] = {SDK_SIM_BAD_19_BYTES, SDK_SIM_BAD_TRUNCATED, SDK_SIM_BAD_ZERO_LENGTH,
                       SDK_SIM_BAD_RANDOM, SDK_SIM_BAD_OVERSIZE};
  for (int kind : kinds)
    ASSERT_EQ(0, SdkSim_InjectFrames(stream, kind, kind == SDK_SIM_BAD_19_BYTES ? 2 : 1));
  ASSERT_TRUE(frames.waitFor(frames.count() + 12));
  ASSERT_EQ(0, control(sdk, stream, 2));

  const auto got = frames.frames();
  size_t first_bad = 0;
  while (first_bad < got.size() && got[first_bad].length != 19) ++first_bad;
  ASSERT_LT(first_bad + 6, got.size());
  const uint32_t expected[] = {19, 19, 0, 0, 2000, 8u << 20};
  const Frame& following = got[first_bad + 6];
  for (size_t i = 0; i < 6; ++i) {
    const Frame& bad = got[first_bad + i];
    EXPECT_EQ(0, bad.flags & 1) << i;
    if (i == 2) {
      EXPECT_EQ(following.length / 2, bad.length) << "half of the frame that follows";
      EXPECT_TRUE(std::equal(bad.payload.begin(), bad.payload.end(), following.payload.begin()));
    } else {
      EXPECT_EQ(expected[i], bad.length) << i;
    }
  }
  EXPECT_FALSE(saw_null.load()) << "even a zero-length frame has a data pointer";

  // Decoding the good frames around the bad ones still gives every picture.
  std::vector<std::vector<uint8_t>> good;
  for (size_t i = 0; i < got.size(); ++i)
    if (i < first_bad || i >= first_bad + 6) good.push_back(got[i].payload);
  EXPECT_EQ(good.size(), decodeAll(AV_CODEC_ID_H264, good).size());
}

INSTANTIATE_TEST_SUITE_P(BothSdks, BadFrames, ::testing::Values(Sdk::Vnc, Sdk::P2p),
                         [](const auto& info) {
                           return std::string(info.param == Sdk::Vnc ? "Vnc" : "P2p");
                         });

TEST_F(SimTest, InjectionRefusesBadArguments) {
  int64_t stream = -1;
  ASSERT_EQ(0, connect(Sdk::P2p, login(Sdk::P2p), 0, 4, &stream));
  EXPECT_EQ(-2, SdkSim_InjectFrames(stream, 0, 1));
  EXPECT_EQ(-2, SdkSim_InjectFrames(stream, 6, 1));
  EXPECT_EQ(-2, SdkSim_InjectFrames(stream, SDK_SIM_BAD_RANDOM, 0));
  EXPECT_EQ(-3, SdkSim_InjectFrames(stream + 100, SDK_SIM_BAD_RANDOM, 1));
  ASSERT_EQ(0, disconnect(Sdk::P2p, stream));
  EXPECT_EQ(-3, SdkSim_InjectFrames(stream, SDK_SIM_BAD_RANDOM, 1));
}

TEST_F(SimTest, PoisonSpoilsWhatACallbackKept) {
  SdkSim_SetPoison(1);
  int64_t stream = -1;
  ASSERT_EQ(0, connect(Sdk::Vnc, login(Sdk::Vnc), 0, 4, &stream));
  Collector frames(/*keep_payloads=*/SIZE_MAX);
  ASSERT_EQ(0, frames.subscribe(Sdk::Vnc, stream));
  ASSERT_EQ(0, control(Sdk::Vnc, stream, 1));
  ASSERT_TRUE(frames.waitFor(1));
  ASSERT_EQ(0, control(Sdk::Vnc, stream, 2));
  // After the stop nothing is delivered, so the buffer the first frame pointed at is now
  // poisoned (it may have been reused for a later frame and poisoned again).
  const Frame f = frames.frames().back();
  ASSERT_GT(f.length, 4u);
  EXPECT_EQ(0, f.payload[0]) << "the copy taken during the callback is a start code";
  EXPECT_EQ(0xA5, f.data[0]);
  EXPECT_EQ(0xA5, f.data[f.length - 1]);
}
