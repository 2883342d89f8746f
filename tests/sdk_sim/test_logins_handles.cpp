// Logins check the recorder's credentials; handles are unique and calls on unknown or closed
// ones fail without harm; the test controls arm failures, widen handles and log calls.
#include <set>

#include "sim_fixture.h"

using namespace simtest;

namespace {

struct LoginCase {
  const char* name;
  Sdk sdk;
  const char* where;  // address (VideoNetClient, port 8000) or device id
  const char* user;
  const char* password;
  int expected;
};

const LoginCase kLogins[] = {
    {"VncRight", Sdk::Vnc, "10.0.0.5", "tester", "s3cret-pw", 0},
    {"VncWrongPassword", Sdk::Vnc, "10.0.0.5", "tester", "s3cret-px", VNC_ERR_LOGIN},
    {"VncWrongUser", Sdk::Vnc, "10.0.0.5", "admin", "s3cret-pw", VNC_ERR_LOGIN},
    {"VncEmptyPassword", Sdk::Vnc, "10.0.0.5", "tester", "", VNC_ERR_LOGIN},
    {"VncOtherRecordersPassword", Sdk::Vnc, "127.0.0.1", "admin", "admin1234", VNC_ERR_NO_DEVICE},
    {"VncNoRecorder", Sdk::Vnc, "10.9.9.9", "tester", "s3cret-pw", VNC_ERR_NO_DEVICE},
    {"P2pRight", Sdk::P2p, "TEST-B", "tester", "s3cret-pw", 0},
    {"P2pWrongPassword", Sdk::P2p, "TEST-B", "tester", "S3CRET-PW", ZWP_ERR_LOGIN},
    {"P2pNoDevice", Sdk::P2p, "TEST-Z", "tester", "s3cret-pw", ZWP_ERR_NO_DEVICE},
};

void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.name; }

class Logins : public SimTest, public ::testing::WithParamInterface<LoginCase> {};

}  // namespace

TEST_P(Logins, CheckTheRecordersCredentials) {
  const LoginCase& c = GetParam();
  int huser = -77;
  const int rc = c.sdk == Sdk::Vnc ? vncLogin(c.where, 8000, c.user, c.password, &huser)
                                   : p2pLogin(c.where, c.user, c.password, &huser);
  EXPECT_EQ(c.expected, rc);
  if (rc == 0) {
    EXPECT_GT(huser, 0);
    int64_t stream = -1;
    EXPECT_EQ(0, connect(c.sdk, huser, 0, 4, &stream));
  } else {
    EXPECT_EQ(-77, huser) << "a failed login writes no handle";
  }
  // The password never reaches the call log.
  char log[8192];
  SdkSim_ReadLog(log, sizeof log);
  EXPECT_EQ(nullptr, std::strstr(log, c.password[0] ? c.password : "\x01"));
  EXPECT_NE(nullptr, std::strstr(log, c.sdk == Sdk::Vnc ? "VideoNetClient_UserLogin"
                                                        : "ZWP2PVNClient_UserLogin"));
}

INSTANTIATE_TEST_SUITE_P(Credentials, Logins, ::testing::ValuesIn(kLogins),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimTest, CallsOnUnknownOrClosedHandlesFail) {
  for (Sdk sdk : {Sdk::Vnc, Sdk::P2p}) {
    SCOPED_TRACE(sdk == Sdk::Vnc ? "VideoNetClient" : "ZWP2PVNClient");
    const int huser = login(sdk);
    int64_t stream = -1;
    EXPECT_NE(0, connect(sdk, huser + 5000, 0, 4, &stream)) << "unknown login";
    EXPECT_EQ(sdk == Sdk::Vnc ? VNC_ERR_CHANNEL : ZWP_ERR_CHANNEL,
              connect(sdk, huser, 8, 4, &stream));
    EXPECT_NE(0, connect(sdk, huser, -1, 4, &stream));
    ASSERT_EQ(0, connect(sdk, huser, 0, 4, &stream));
    Collector frames;
    for (int64_t bad : {int64_t{0}, int64_t{-1}, stream + 1000, stream | (int64_t{1} << 40)}) {
      EXPECT_NE(0, frames.subscribe(sdk, bad));
      EXPECT_NE(0, frames.subscribe(sdk, bad, true));
      EXPECT_NE(0, control(sdk, bad, 1));
      EXPECT_NE(0, control(sdk, bad, 2));
      EXPECT_NE(0, disconnect(sdk, bad));
    }
    EXPECT_NE(0, control(sdk, stream, 3)) << "no such command";
    EXPECT_NE(0, sdk == Sdk::Vnc ? VideoNetClient_StreamMediaCB(stream, nullptr, nullptr)
                                 : ZWP2PVNClient_StreamMediaCB(stream, nullptr, nullptr));
    EXPECT_NE(0, sdk == Sdk::Vnc ? VideoNetClient_RealStreamConnect(nullptr, huser, nullptr)
                                 : ZWP2PVNClient_RealStreamConnect(nullptr, huser, nullptr));
    ASSERT_EQ(0, disconnect(sdk, stream));
    EXPECT_NE(0, disconnect(sdk, stream)) << "a handle dies with its disconnect";
    EXPECT_NE(0, control(sdk, stream, 1));
    EXPECT_NE(0, frames.subscribe(sdk, stream));
    EXPECT_EQ(0u, frames.count());
  }
  EXPECT_NE(0, VideoNetClient_UserLogin(nullptr, nullptr));
  EXPECT_NE(0, ZWP2PVNClient_UserLogin(nullptr, nullptr));
  EXPECT_NE(0, ZWP2PVNClient_Start(nullptr));
}

TEST_F(SimTest, NothingWorksBeforeStartOrAfterStop) {
  const int huser = login(Sdk::Vnc);
  ASSERT_EQ(0, VideoNetClient_Stop());
  ASSERT_EQ(0, VideoNetClient_Stop()) << "a second Stop is harmless";
  int64_t stream = -1;
  EXPECT_EQ(VNC_ERR_NOT_STARTED, connect(Sdk::Vnc, huser, 0, 4, &stream));
  ASSERT_EQ(0, VideoNetClient_Start());
  EXPECT_EQ(VNC_ERR_HANDLE, connect(Sdk::Vnc, huser, 0, 4, &stream)) << "logins end with Stop";
  EXPECT_EQ(0, connect(Sdk::Vnc, login(Sdk::Vnc), 0, 4, &stream));
}

TEST_F(SimTest, HandlesAreUniqueAcrossBothSdksAndLargeInTestMode) {
  std::set<int64_t> seen;
  std::set<uint32_t> low;
  const int vnc = login(Sdk::Vnc), p2p = login(Sdk::P2p);
  for (int round = 0; round < 2; ++round) {
    SdkSim_SetLargeHandles(round);
    for (int i = 0; i < 20; ++i) {
      const Sdk sdk = i % 2 ? Sdk::P2p : Sdk::Vnc;
      int64_t stream = -1;
      ASSERT_EQ(0, connect(sdk, sdk == Sdk::Vnc ? vnc : p2p, 0, 4, &stream));
      EXPECT_GT(stream, round == 1 ? int64_t{0xFFFFFFFF} : int64_t{0});
      EXPECT_TRUE(seen.insert(stream).second);
      EXPECT_TRUE(low.insert(static_cast<uint32_t>(stream)).second) << "low 32 bits repeat";
      if (i % 3 == 0) {
        EXPECT_EQ(0, disconnect(sdk, stream));  // a closed handle is never handed out again
      }
    }
  }
  // A large handle is known only by all its 64 bits.
  int64_t stream = -1;
  ASSERT_EQ(0, connect(Sdk::Vnc, vnc, 0, 4, &stream));
  EXPECT_NE(0, control(Sdk::Vnc, static_cast<int32_t>(stream), 1));
  EXPECT_EQ(0, control(Sdk::Vnc, stream, 1));
}

TEST_F(SimTest, ArmedFailuresAreUsedUpInOrderAndLogged) {
  ASSERT_EQ(0, SdkSim_FailNext("VideoNetClient_UserLogin", -1234));
  ASSERT_EQ(0, SdkSim_FailNext("VideoNetClient_UserLogin", -99));
  EXPECT_NE(0, SdkSim_FailNext("VideoNetClient_UserLogin", 0));
  int huser = 0;
  EXPECT_EQ(-1234, vncLogin("10.0.0.5", 8000, "tester", "s3cret-pw", &huser));
  EXPECT_EQ(-99, vncLogin("10.0.0.5", 8000, "tester", "s3cret-pw", &huser));
  EXPECT_EQ(0, vncLogin("10.0.0.5", 8000, "tester", "s3cret-pw", &huser));
  ASSERT_EQ(0, SdkSim_FailNext("ZWP2PVNClient_StreamMediaControl", 7));
  EXPECT_EQ(7, control(Sdk::P2p, 12345, 1)) << "the armed code wins over the handle check";

  const int needed = SdkSim_ReadLog(nullptr, 0);
  std::string log(static_cast<size_t>(needed) + 1, '\0');
  EXPECT_EQ(needed, SdkSim_ReadLog(log.data(), needed + 1));
  EXPECT_NE(std::string::npos, log.find("control SdkSim_FailNext VideoNetClient_UserLogin -1234"));
  EXPECT_NE(std::string::npos,
            log.find("VideoNetClient_UserLogin 10.0.0.5:8000 user=tester -> -1234 (armed)"));
  EXPECT_NE(std::string::npos, log.find("ZWP2PVNClient_StreamMediaControl 12345 1 -> 7 (armed)"));
  char small[8];
  EXPECT_EQ(needed, SdkSim_ReadLog(small, sizeof small));
  EXPECT_EQ(7u, std::strlen(small));
  SdkSim_ClearLog();
  EXPECT_EQ(0, SdkSim_ReadLog(nullptr, 0));
}

TEST_F(SimTest, RecordersAreValidatedAndReplacedById) {
  SdkSimRecorder r = recorder("TEST-A", "10.0.0.9", 8001, 2);
  ASSERT_EQ(0, SdkSim_AddRecorder(&r));
  int huser = 0;
  EXPECT_EQ(VNC_ERR_NO_DEVICE, vncLogin("10.0.0.5", 8000, "tester", "s3cret-pw", &huser));
  EXPECT_EQ(0, vncLogin("10.0.0.9", 8001, "tester", "s3cret-pw", &huser));
  for (auto broken : std::initializer_list<void (*)(SdkSimRecorder&)>{
           [](SdkSimRecorder& x) { x.channels = 0; },
           [](SdkSimRecorder& x) { x.low_width = 321; },
           [](SdkSimRecorder& x) { x.frame_rate = 0; },
           [](SdkSimRecorder& x) { x.codec = 7; },
           [](SdkSimRecorder& x) { std::memset(x.user, 'u', sizeof x.user); },
       }) {
    SdkSimRecorder bad = recorder("TEST-C", "10.0.0.10", 8000, 2);
    broken(bad);
    EXPECT_NE(0, SdkSim_AddRecorder(&bad));
  }
  EXPECT_NE(0, SdkSim_AddRecorder(nullptr));
}

TEST_F(SimTest, AStreamLimitRefusesFurtherStreamsOfAChannelUntilOneDisconnects) {
  SdkSimRecorder limited = recorder("TEST-A", "10.0.0.5", 8000, 8);
  limited.streams_per_channel = 1;
  ASSERT_EQ(0, SdkSim_AddRecorder(&limited));
  for (Sdk sdk : {Sdk::Vnc, Sdk::P2p}) {
    SCOPED_TRACE(sdk == Sdk::Vnc ? "VideoNetClient" : "ZWP2PVNClient");
    const int huser = login(sdk), other = login(sdk);
    int64_t first = -1, refused = -1, next = -1;
    ASSERT_EQ(0, connect(sdk, huser, 2, 4, &first));
    EXPECT_EQ(SDK_SIM_ERR_STREAM_LIMIT, connect(sdk, huser, 2, 1, &refused)) << "same channel";
    EXPECT_EQ(SDK_SIM_ERR_STREAM_LIMIT, connect(sdk, other, 2, 4, &refused))
        << "another login of the same recorder";
    ASSERT_EQ(0, connect(sdk, huser, 3, 4, &next)) << "another channel";
    ASSERT_EQ(0, disconnect(sdk, first));
    EXPECT_EQ(0, connect(sdk, other, 2, 1, &first)) << "the channel is free again";
    const int unlimited = login(sdk, "TEST-B");
    EXPECT_EQ(0, connect(sdk, unlimited, 2, 4, &next)) << "another recorder has no limit";
  }
  SdkSimRecorder bad = limited;
  bad.streams_per_channel = -1;
  EXPECT_NE(0, SdkSim_AddRecorder(&bad));
}
