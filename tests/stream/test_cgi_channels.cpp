// The channel count from a device's CGI DeviceInfo reply.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "cgi_channels.h"
#include "console_test_seam.h"
#include "gx_log.h"
#include "kvar_video.h"
#include "sdk_sim_control.h"

namespace {

using platform_test::ConsoleRecord;

constexpr WORD kPlain = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
constexpr WORD kRed = FOREGROUND_RED | FOREGROUND_INTENSITY;

// Gives each test a fresh console with the capture already running. A test that ends the capture
// to read its records must begin a new one before it checks further output.
class CgiChannelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_test::ConsoleReset();
    AllocConsole();
    // Comes after AllocConsole so that the log looks up the new console instead of using what it
    // cached in an earlier test.
    gx_log_detail::ResetConsoleCacheForTest();
    platform_test::ConsoleCaptureBegin();
  }
  void TearDown() override { platform_test::ConsoleCaptureEnd(); }
};

// Puts the text in unescaped, so blanks, signs and percent characters reach the parser as written.
std::string Element(const std::string& text) {
  return "<DeviceInfo><VideoInputChannels>" + text + "</VideoInputChannels></DeviceInfo>";
}

TEST_F(CgiChannelsTest, ReadsTheCountWithinTheReportedLength) {
  const std::string full = Element("16");
  struct Case {
    const char* what;
    std::string reply;
    int length;  // -1: the reply's own length
    int expected;
    std::string red_line;  // "" when none is printed
  } cases[] = {
      {"sixteen", full, -1, 16, "VideoInputChannels : 16\n"},
      {"empty element", Element(""), -1, 0, "VideoInputChannels : \n"},
      {"no element", "<DeviceInfo><Model>x</Model></DeviceInfo>", -1, -1, ""},
      {"cut before the closing tag", full, static_cast<int>(full.find("</V")) + 3, -1, ""},
      {"blanks and sign", Element(" \t-3 "), -1, -3, "VideoInputChannels :  \t-3 \n"},
      {"digits then text", Element("+7ch"), -1, 7, "VideoInputChannels : +7ch\n"},
      {"no digits", Element("many"), -1, 0, "VideoInputChannels : many\n"},
      {"beyond int", Element("99999999999"), -1, -1, "VideoInputChannels : 99999999999\n"},
      {"int minimum", Element("-2147483648"), -1, INT_MIN, "VideoInputChannels : -2147483648\n"},
      {"format directives", "%s%n%x" + Element("%d%s"), -1, 0, "VideoInputChannels : %d%s\n"},
  };
  for (const Case& c : cases) {
    // The cut case passes 37: the closing tag starts at offset 34 and three of its characters
    // count. The buffer still holds the whole tag, so the expected -1 shows that parsing stops at
    // the length, not at the terminating zero.
    const int length = c.length < 0 ? static_cast<int>(c.reply.size()) : c.length;
    platform_test::ConsoleCaptureBegin();
    EXPECT_EQ(VideoChannelsFromReply(c.reply.c_str(), length), c.expected) << c.what;
    // The reply is echoed up to the length with its percent directives intact, which shows that it
    // is not used as a format string.
    std::vector<ConsoleRecord> expected = {{kPlain, c.reply.substr(0, length) + "\n"}};
    // A result of -1 does not settle whether this line is due: a number beyond int is still
    // printed in red, while a missing or cut element prints none.
    if (!c.red_line.empty()) expected.push_back({kRed, c.red_line});
    EXPECT_EQ(platform_test::ConsoleCaptureEnd(), expected) << c.what;
  }
}

TEST_F(CgiChannelsTest, MissingOrEmptyRepliesPrintNothing) {
  const char empty[] = "";
  // A complete element, so only the length passed with it can lead to -1.
  const char text[] = "<VideoInputChannels>4</VideoInputChannels>";
  EXPECT_EQ(VideoChannelsFromReply(nullptr, 10), -1);
  EXPECT_EQ(VideoChannelsFromReply(empty, 0), -1);
  EXPECT_EQ(VideoChannelsFromReply(text, 0), -1);
  EXPECT_EQ(VideoChannelsFromReply(text, -5), -1);
  EXPECT_TRUE(platform_test::ConsoleCaptureEnd().empty());
}

// Follows the count from the recorder's channels field through the simulated SDK's reply to the
// library's return value. The login goes to the SDK directly, and its handle is then passed to the
// library's export.
TEST_F(CgiChannelsTest, AsksTheDeviceThroughTheP2PSdk) {
  // Starts without recorders or logins of earlier tests; the reset at the end does the same for
  // later ones.
  SdkSim_Reset();
  SdkSimRecorder eight;
  SdkSim_DefaultRecorder(&eight);
  std::snprintf(eight.device_id, sizeof(eight.device_id), "KVSIM-EIGHT");
  eight.channels = 8;
  ASSERT_EQ(SdkSim_AddRecorder(&eight), 0);
  ZWP2PStartParams start{};
  ASSERT_EQ(ZWP2PVNClient_Start(&start), 0);
  ZWP2PLoginInfo login{};
  std::snprintf(login.device_id, sizeof(login.device_id), "KVSIM-EIGHT");
  std::snprintf(login.user, sizeof(login.user), "%s", eight.user);
  std::snprintf(login.password, sizeof(login.password), "%s", eight.password);
  int huser = 0;
  ASSERT_EQ(ZWP2PVNClient_UserLogin(&login, &huser), 0);

  EXPECT_EQ(kvZWP2PVNClient_GetVideoChannel(huser), 8);
  const std::vector<ConsoleRecord> lines = platform_test::ConsoleCaptureEnd();
  ASSERT_EQ(lines.size(), 2u);
  // The echoed reply is searched for the element only, so the rest of the simulator's reply may
  // change freely.
  EXPECT_NE(lines[0].second.find("<VideoInputChannels>8</VideoInputChannels>"), std::string::npos);
  EXPECT_EQ(lines[1], ConsoleRecord(kRed, "VideoInputChannels : 8\n"));

  // The capture was ended above to read its records; a new one sees the output of the failing call
  // alone.
  platform_test::ConsoleCaptureBegin();
  EXPECT_EQ(kvZWP2PVNClient_GetVideoChannel(huser + 1000), -1);  // no such login: no reply
  EXPECT_TRUE(platform_test::ConsoleCaptureEnd().empty());
  SdkSim_Reset();
}

}  // namespace
