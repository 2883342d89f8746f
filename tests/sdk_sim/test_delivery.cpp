// What a stream delivers: decodable Annex B access units of the right codec, size and channel
// colour, with parameter sets before key frames, moving pictures and advancing frame times.
#include <algorithm>
#include <cstdlib>

#include "h26x_decoder.h"
#include "sim_fixture.h"

using namespace simtest;

namespace {

struct DeliveryCase {
  const char* name;
  Sdk sdk;
  bool default_recorder;  // the demo's recorder, full-size main stream
  int channel;
  int stream_type;
  bool hevc;
  int width, height;
};

const DeliveryCase kCases[] = {
    {"VncLowH264", Sdk::Vnc, false, 0, VNC_STREAM_LOW, false, 320, 180},
    {"VncHighH264", Sdk::Vnc, false, 1, VNC_STREAM_HIGH, false, 640, 360},
    {"VncLowH265Channel", Sdk::Vnc, false, 5, VNC_STREAM_LOW, true, 320, 180},
    {"P2pHighH265Channel", Sdk::P2p, false, 5, ZWP_STREAM_HIGH, true, 640, 360},
    {"P2pLowH264", Sdk::P2p, false, 2, ZWP_STREAM_LOW, false, 320, 180},
    {"DefaultRecorderMainStream", Sdk::Vnc, true, 3, VNC_STREAM_HIGH, false, 1920, 1080},
};

void PrintTo(const DeliveryCase& c, std::ostream* os) { *os << c.name; }

class Delivery : public SimTest, public ::testing::WithParamInterface<DeliveryCase> {};

// Milliseconds of the day from the VideoNetClient clock fields.
int64_t dayMs(const Frame& f) {
  return ((f.clock[4] * 60 + f.clock[5]) * 60 + f.clock[6]) * 1000LL + f.clock[7];
}

}  // namespace

TEST_P(Delivery, DecodesToTheChannelsPictures) {
  const DeliveryCase& c = GetParam();
  int huser = 0;
  if (c.default_recorder) {
    SdkSim_Reset();
    ZWP2PStartParams params{};
    ASSERT_EQ(0, VideoNetClient_Start());
    ASSERT_EQ(0, ZWP2PVNClient_Start(&params));
    ASSERT_EQ(0, vncLogin("127.0.0.1", 9000, "admin", "admin1234", &huser));
  } else {
    huser = login(c.sdk);
  }
  int64_t stream = -1;
  ASSERT_EQ(0, connect(c.sdk, huser, c.channel, c.stream_type, &stream));
  Collector frames;
  ASSERT_EQ(0, frames.subscribe(c.sdk, stream));
  ASSERT_EQ(0, control(c.sdk, stream, 1));
  constexpr size_t kCount = 60;  // more than two seconds at 25 fps: the loop wraps once
  ASSERT_TRUE(frames.waitFor(kCount));
  ASSERT_EQ(0, control(c.sdk, stream, 2));

  auto got = frames.frames();
  got.resize(kCount);
  std::vector<std::vector<uint8_t>> payloads;
  int since_key = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    const Frame& f = got[i];
    ASSERT_EQ(stream, f.stream);
    ASSERT_EQ(reinterpret_cast<intptr_t>(&frames), f.user);
    ASSERT_GT(f.length, 0u);
    const auto types = nalTypes(f.payload, c.hevc);
    const bool key = (f.flags & 1) != 0;
    if (i == 0) {
      EXPECT_TRUE(key) << "a stream starts with a key frame";
    }
    if (key) {
      since_key = 0;
      const std::vector<int> sets = c.hevc ? std::vector<int>{32, 33, 34} : std::vector<int>{7, 8};
      for (int t : sets)
        EXPECT_NE(types.end(), std::find(types.begin(), types.end(), t))
            << "frame " << i << " lacks parameter set " << t;
    }
    EXPECT_LE(++since_key, 50) << "no key frame for two seconds";
    payloads.push_back(f.payload);
    if (i > 0) {
      if (c.sdk == Sdk::Vnc) {
        EXPECT_EQ(40, (dayMs(f) - dayMs(got[i - 1]) + 86400000) % 86400000) << i;
      } else {
        EXPECT_EQ(40u, f.timestamp - got[i - 1].timestamp) << i;
      }
    }
  }
  if (c.sdk == Sdk::Vnc) {
    EXPECT_GE(got[0].clock[0], 2024);
    EXPECT_TRUE(got[0].clock[1] >= 1 && got[0].clock[1] <= 12);
    EXPECT_LE(got[0].clock[2], 6);
  }

  // The wrong decoder must not make pictures out of it; the right one makes all of them.
  EXPECT_TRUE(decodeAll(c.hevc ? AV_CODEC_ID_H264 : AV_CODEC_ID_HEVC, payloads).empty());
  const auto pictures = decodeAll(c.hevc ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264, payloads);
  ASSERT_EQ(kCount, pictures.size());
  uint8_t want[3];
  SdkSim_ChannelColor(c.channel, want);
  for (const Picture& p : {pictures.front(), pictures[37]}) {
    ASSERT_EQ(c.width, p.width);
    ASSERT_EQ(c.height, p.height);
    for (auto [x, y] :
         {std::pair{p.width / 4, p.height / 4}, std::pair{p.width * 3 / 4, p.height / 2}}) {
      const Rgb rgb = p.at(x, y);
      EXPECT_NEAR(want[0], rgb.r, 12) << x << "," << y;
      EXPECT_NEAR(want[1], rgb.g, 12) << x << "," << y;
      EXPECT_NEAR(want[2], rgb.b, 12) << x << "," << y;
    }
  }
  // The bottom quarter moves: its luma differs between two moments.
  const Picture& a = pictures[2];
  const Picture& b = pictures[20];
  const size_t bottom = static_cast<size_t>(a.height - 2) * a.width;
  EXPECT_FALSE(
      std::equal(a.y.begin() + bottom, a.y.begin() + bottom + a.width, b.y.begin() + bottom));
}

INSTANTIATE_TEST_SUITE_P(Streams, Delivery, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimTest, ChannelColoursAreDistinct) {
  for (int a = 0; a < 16; ++a)
    for (int b = a + 1; b < 16; ++b) {
      uint8_t x[3], y[3];
      SdkSim_ChannelColor(a, x);
      SdkSim_ChannelColor(b, y);
      EXPECT_GT(std::abs(x[0] - y[0]) + std::abs(x[1] - y[1]) + std::abs(x[2] - y[2]), 60)
          << a << " " << b;
    }
}

TEST_F(SimTest, PlaybackStreamCarriesRecordingTimesAndRestartsOnAKeyFrame) {
  const int huser = login(Sdk::Vnc);
  int64_t stream = -1;
  ASSERT_EQ(0, connect(Sdk::Vnc, huser, 0, VNC_STREAM_LOW, &stream));
  Collector frames;
  ASSERT_EQ(0, frames.subscribe(Sdk::Vnc, stream, /*playback=*/true));
  ASSERT_EQ(0, control(Sdk::Vnc, stream, 1));
  ASSERT_TRUE(frames.waitFor(5));
  ASSERT_EQ(0, control(Sdk::Vnc, stream, 2));
  const Frame first = frames.frames().front();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const int now_min = local.tm_hour * 60 + local.tm_min;
  const int frame_min = first.clock[4] * 60 + first.clock[5];
  EXPECT_NEAR(60, (now_min - frame_min + 1440) % 1440, 2) << "a recording from an hour ago";

  // A restart (the popup's quality change does stop/start) begins again with a key frame.
  const size_t before = frames.count();
  ASSERT_EQ(0, control(Sdk::Vnc, stream, 1));
  ASSERT_TRUE(frames.waitFor(before + 1));
  ASSERT_EQ(0, control(Sdk::Vnc, stream, 2));
  EXPECT_EQ(1, frames.frames()[before].flags & 1);
}
