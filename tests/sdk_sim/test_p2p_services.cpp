// The P2P SDK's per-login services: the CGI channel-count reply, quality blocks and attributes.
#include <string>

#include "sim_fixture.h"

using namespace simtest;

namespace {

int cgi(int huser, const std::string& command, const char** reply, int* length) {
  *reply = nullptr;
  *length = 0;
  return ZWP2PVNClient_TransferCGICommand(huser, command.data(), static_cast<int>(command.size()),
                                          reply, length);
}

}  // namespace

TEST_F(SimTest, DeviceInfoReplyCarriesTheChannelCountUntilTheNextCommand) {
  const int a = login(Sdk::P2p, "TEST-A"), b = login(Sdk::P2p, "TEST-B");
  const char* reply = nullptr;
  int length = 0;
  ASSERT_EQ(0, cgi(a, "GET /System/DeviceInfo", &reply, &length));
  ASSERT_NE(nullptr, reply);
  EXPECT_EQ(static_cast<int>(std::strlen(reply)), length);
  EXPECT_NE(nullptr, std::strstr(reply, "<VideoInputChannels>8</VideoInputChannels>")) << reply;
  const std::string kept = reply;

  // Another login's reply does not touch this one's text.
  const char* other = nullptr;
  ASSERT_EQ(0, cgi(b, "GET /System/DeviceInfo", &other, &length));
  EXPECT_NE(nullptr, std::strstr(other, "<VideoInputChannels>64</VideoInputChannels>"));
  EXPECT_EQ(kept, reply);

  // The command is exactly `length` bytes: what follows is not part of it.
  const char longer[] = "GET /System/DeviceInfo?junk";
  EXPECT_EQ(0, ZWP2PVNClient_TransferCGICommand(a, longer, 22, &reply, &length));
  EXPECT_EQ(ZWP_ERR_UNSUPPORTED, cgi(a, "GET /System/Reboot", &reply, &length));
  EXPECT_EQ(nullptr, reply);
  EXPECT_EQ(0, length);
}

TEST_F(SimTest, CgiCommandRefusesBadArguments) {
  const int a = login(Sdk::P2p);
  const char* reply = nullptr;
  int length = 0;
  EXPECT_EQ(ZWP_ERR_HANDLE, cgi(a + 1000, "GET /System/DeviceInfo", &reply, &length));
  EXPECT_EQ(ZWP_ERR_ARGUMENT, ZWP2PVNClient_TransferCGICommand(a, nullptr, 22, &reply, &length));
  EXPECT_EQ(ZWP_ERR_ARGUMENT,
            ZWP2PVNClient_TransferCGICommand(a, "GET /System/DeviceInfo", -1, &reply, &length));
  EXPECT_EQ(ZWP_ERR_ARGUMENT,
            ZWP2PVNClient_TransferCGICommand(a, "GET /System/DeviceInfo", 22, nullptr, &length));
  EXPECT_EQ(ZWP_ERR_ARGUMENT,
            ZWP2PVNClient_TransferCGICommand(a, "GET /System/DeviceInfo", 22, &reply, nullptr));
}

TEST_F(SimTest, QualityBlocksAndAttributesArePerLogin) {
  const int first = login(Sdk::P2p), second = login(Sdk::P2p);
  ZWP2PVideoQualityBlock block{};
  block.stream_type = ZWP_STREAM_HIGH;
  ASSERT_EQ(0, ZWP2PVNClient_GetDeviceVideoQulityBlock(first, 5, &block));
  EXPECT_EQ(640, block.width);
  EXPECT_EQ(360, block.height);
  EXPECT_EQ(ZWP_CODEC_H265, block.codec);
  EXPECT_EQ(25, block.frame_rate);

  block.width = 1280;
  block.height = 720;
  block.frame_rate = 15;
  ASSERT_EQ(0, ZWP2PVNClient_SetDeviceVideoQulityBlock(first, 5, &block));
  ZWP2PVideoQualityBlock read{};
  read.stream_type = ZWP_STREAM_HIGH;
  ASSERT_EQ(0, ZWP2PVNClient_GetDeviceVideoQulityBlock(first, 5, &read));
  EXPECT_EQ(1280, read.width);
  EXPECT_EQ(15, read.frame_rate);
  EXPECT_EQ(5, read.channel);
  ZWP2PVideoQualityBlock fresh{};
  fresh.stream_type = ZWP_STREAM_HIGH;
  ASSERT_EQ(0, ZWP2PVNClient_GetDeviceVideoQulityBlock(second, 5, &fresh));
  EXPECT_EQ(640, fresh.width) << "another login keeps the recorder's own values";
  fresh.stream_type = ZWP_STREAM_LOW;
  ASSERT_EQ(0, ZWP2PVNClient_GetDeviceVideoQulityBlock(first, 5, &fresh));
  EXPECT_EQ(320, fresh.width) << "the sub stream has a block of its own";

  ZWP2PVideoQualityBlock bad = block;
  bad.width = 0;
  EXPECT_EQ(ZWP_ERR_ARGUMENT, ZWP2PVNClient_SetDeviceVideoQulityBlock(first, 5, &bad));
  EXPECT_EQ(ZWP_ERR_CHANNEL, ZWP2PVNClient_SetDeviceVideoQulityBlock(first, 8, &block));
  EXPECT_EQ(ZWP_ERR_CHANNEL, ZWP2PVNClient_GetDeviceVideoQulityBlock(first, -1, &read));
  EXPECT_EQ(ZWP_ERR_ARGUMENT, ZWP2PVNClient_GetDeviceVideoQulityBlock(first, 0, nullptr));
  EXPECT_EQ(ZWP_ERR_HANDLE,
            ZWP2PVNClient_GetDeviceVideoQulityBlock(first + second + 100, 0, &read));

  EXPECT_EQ(0, ZWP2PVNClient_SetAttribute(first, "relay=on"));
  EXPECT_EQ(0, ZWP2PVNClient_SetAttribute(first, "relay=off"));
  EXPECT_EQ(0, ZWP2PVNClient_SetAttribute(first, "empty="));
  char value[16];
  EXPECT_EQ(3, SdkSim_P2PAttribute(first, "relay", value, sizeof value));
  EXPECT_STREQ("off", value);
  EXPECT_EQ(0, SdkSim_P2PAttribute(first, "empty", value, sizeof value));
  EXPECT_EQ(-3, SdkSim_P2PAttribute(second, "relay", value, sizeof value));
  EXPECT_EQ(ZWP_ERR_ARGUMENT, ZWP2PVNClient_SetAttribute(first, "=off"));
  EXPECT_EQ(ZWP_ERR_ARGUMENT, ZWP2PVNClient_SetAttribute(first, "novalue"));
  EXPECT_EQ(ZWP_ERR_ARGUMENT, ZWP2PVNClient_SetAttribute(first, nullptr));
  EXPECT_EQ(ZWP_ERR_HANDLE, ZWP2PVNClient_SetAttribute(first + second + 100, "relay=on"));
}
