// Device probe against the simulated network: its reports repeat about once a second.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "console_test_seam.h"
#include "device_probe.h"
#include "gx_log.h"
#include "kvar_video.h"
#include "sdk_sim_control.h"

namespace {

using platform_test::ConsoleRecord;

constexpr WORD kBlue = FOREGROUND_BLUE | FOREGROUND_INTENSITY;
constexpr WORD kGreen = FOREGROUND_GREEN | FOREGROUND_INTENSITY;
constexpr WORD kRed = FOREGROUND_RED | FOREGROUND_INTENSITY;

SdkSimRecorder Recorder(const char* id, const char* address, const char* name, bool visible) {
  SdkSimRecorder r;
  SdkSim_DefaultRecorder(&r);
  std::snprintf(r.device_id, sizeof(r.device_id), "%s", id);
  std::snprintf(r.address, sizeof(r.address), "%s", address);
  std::snprintf(r.name, sizeof(r.name), "%s", name);
  r.probe_visible = visible ? 1 : 0;
  return r;
}

std::string SdkLog() {
  std::vector<char> buffer(SdkSim_ReadLog(nullptr, 0) + 1);
  SdkSim_ReadLog(buffer.data(), static_cast<int>(buffer.size()));
  return buffer.data();
}

// The probe's own SDK calls in the SDK log, in order ("Start" and "Stop").
std::vector<std::string> ProbeCalls() {
  std::vector<std::string> calls;
  const std::string log = SdkLog();
  size_t line = 0;
  while (line < log.size()) {
    size_t end = log.find('\n', line);
    if (end == std::string::npos) end = log.size();
    if (log.compare(line, 31, "VideoNetClient_DeviceProbeStart") == 0) calls.push_back("Start");
    if (log.compare(line, 30, "VideoNetClient_DeviceProbeStop") == 0) calls.push_back("Stop");
    line = end + 1;
  }
  return calls;
}

// Three recorders, two of which answer probes; the SDK started; a fresh console.
class DeviceProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SdkSim_Reset();
    SdkSim_ClearRecorders();
    for (const SdkSimRecorder& r : {Recorder("KVSIM-A", "10.0.0.1", "north", true),
                                    Recorder("KVSIM-B", "10.0.0.2", "south", true),
                                    Recorder("KVSIM-C", "10.0.0.3", "hidden", false)}) {
      ASSERT_EQ(SdkSim_AddRecorder(&r), 0);
    }
    ASSERT_EQ(VideoNetClient_Start(), 0);
    SdkSim_ClearLog();
    platform_test::ConsoleReset();
    AllocConsole();
    gx_log_detail::ResetConsoleCacheForTest();
    platform_test::ConsoleCaptureBegin();
  }
  void TearDown() override {
    platform_test::ConsoleCaptureEnd();
    SdkSim_Reset();
  }
};

TEST_F(DeviceProbeTest, KeepsTheFirstReportOfEachDeviceAndNothingAfterTheStop) {
  int count = -1;
  DeviceProbeRecord* list = nullptr;
  ASSERT_EQ(kvVideoNetClient_DeviceProbeStartV2(1, &count, &list), 0);
  const std::vector<ConsoleRecord> lines = platform_test::ConsoleCaptureEnd();

  ASSERT_EQ(count, 2);
  ASSERT_NE(list, nullptr);
  std::set<std::string> ids;
  for (int i = 0; i < count; ++i) {
    ids.insert(list[i].device_id);
    const bool north = std::string(list[i].device_id) == "KVSIM-A";
    EXPECT_STREQ(list[i].address, north ? "10.0.0.1" : "10.0.0.2");  // the whole record is kept
    EXPECT_STREQ(list[i].name, north ? "north" : "south");
    EXPECT_EQ(list[i].size, sizeof(DeviceProbeRecord));
  }
  EXPECT_EQ(ids, (std::set<std::string>{"KVSIM-A", "KVSIM-B"}));
  EXPECT_EQ(ProbeCalls(), (std::vector<std::string>{"Start", "Stop"}));

  const std::vector<ConsoleRecord> expected = {
      {kGreen, "Sucess, VideoNetClient_DeviceProbeStartV2 : 0\n"},
      {kBlue, "검색 중 : 1 초 남음\n"},
      {kBlue, "검색 중 : 0 초 남음\n"},
      {kGreen, "rst cnt : 2\n"},
      {kGreen, "Sucess, VideoNetClient_DeviceProbeStopV2 : 0\n"},
  };
  EXPECT_EQ(lines, expected);

  // The host's array stays as it was given: no report of the SDK or a late or null one of
  // anybody's changes it.
  std::vector<DeviceProbeRecord> kept(list, list + count);
  deviceProbeCallback(nullptr);
  DeviceProbeRecord late = kept[0];
  std::snprintf(late.device_id, sizeof(late.device_id), "KVSIM-LATE");
  deviceProbeCallback(&late);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // a report round of the SDK
  EXPECT_EQ(std::memcmp(kept.data(), list, kept.size() * sizeof(DeviceProbeRecord)), 0);

  // The next probe starts from nothing: the same two devices, not four.
  int again = 0;
  ASSERT_EQ(kvVideoNetClient_DeviceProbeStartV2(0, &again, &list), 0);
  EXPECT_EQ(again, 2);
}

TEST_F(DeviceProbeTest, RefusedStartStillCountsDownThenStops) {
  ASSERT_EQ(SdkSim_FailNext("VideoNetClient_DeviceProbeStartV2", VNC_ERR_BUSY), 0);
  int count = 99;
  DeviceProbeRecord sentinel;
  DeviceProbeRecord* list = &sentinel;
  EXPECT_EQ(kvVideoNetClient_DeviceProbeStartV2(0, &count, &list), VNC_ERR_BUSY);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(list, &sentinel);  // left as the host set it
  EXPECT_EQ(ProbeCalls(), (std::vector<std::string>{"Start", "Stop"}));
  const std::vector<ConsoleRecord> expected = {
      {kRed, "Error, VideoNetClient_DeviceProbeStartV2 : -7\n"},
      {kBlue, "검색 중 : 0 초 남음\n"},
      {kGreen, "rst cnt : 0\n"},
      {kGreen, "Sucess, VideoNetClient_DeviceProbeStopV2 : 0\n"},
  };
  EXPECT_EQ(platform_test::ConsoleCaptureEnd(), expected);
}

TEST_F(DeviceProbeTest, NullOutPointersAreRefusedAndANegativeTimeDoesNotWait) {
  int count = 0;
  DeviceProbeRecord* list = nullptr;
  EXPECT_EQ(kvVideoNetClient_DeviceProbeStartV2(1, nullptr, &list), KV_ERR_ARGUMENT);
  EXPECT_EQ(kvVideoNetClient_DeviceProbeStartV2(1, &count, nullptr), KV_ERR_ARGUMENT);
  EXPECT_TRUE(ProbeCalls().empty());

  EXPECT_EQ(kvVideoNetClient_DeviceProbeStartV2(-1, &count, &list), 0);
  EXPECT_EQ(ProbeCalls(), (std::vector<std::string>{"Start", "Stop"}));
  for (const ConsoleRecord& r : platform_test::ConsoleCaptureEnd()) {
    EXPECT_EQ(r.second.find("초 남음"), std::string::npos) << r.second;
  }
}

TEST_F(DeviceProbeTest, TwoProbesAtOnceRunOneAfterTheOther) {
  int counts[2] = {0, 0};
  int results[2] = {1, 1};
  DeviceProbeRecord* lists[2] = {nullptr, nullptr};
  std::vector<std::thread> hosts;
  for (int i = 0; i < 2; ++i) {
    hosts.emplace_back(
        [&, i] { results[i] = kvVideoNetClient_DeviceProbeStartV2(0, &counts[i], &lists[i]); });
  }
  for (std::thread& t : hosts) t.join();
  EXPECT_EQ(results[0], 0);
  EXPECT_EQ(results[1], 0);  // the SDK refuses a second probe while one runs
  EXPECT_EQ(ProbeCalls(), (std::vector<std::string>{"Start", "Stop", "Start", "Stop"}));
  EXPECT_EQ(counts[0], 2);
  EXPECT_EQ(counts[1], 2);
}

}  // namespace
