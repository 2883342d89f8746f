// Device probe: one 1192-byte report per visible recorder, repeated about once a second, with
// the identifying text at offset 16, and nothing once DeviceProbeStopV2 has returned.
#include <atomic>
#include <map>
#include <thread>

#include "sim_fixture.h"

using namespace simtest;

namespace {

std::mutex g_mutex;
std::map<std::string, int> g_reports;
std::map<std::string, std::string> g_addresses;
std::atomic<int> g_total{0};
std::atomic<bool> g_stopped{false};
std::atomic<int> g_late{0};

void onReport(const DeviceProbeRecord* record) {
  if (g_stopped) ++g_late;
  const char* bytes = reinterpret_cast<const char*>(record);
  std::lock_guard<std::mutex> lock(g_mutex);
  ++g_reports[std::string(bytes + 16)];
  g_addresses[std::string(bytes + 16)] = record->address;
  ++g_total;
}

std::atomic<int> g_inner_stop{1};
void stopFromReport(const DeviceProbeRecord*) {
  if (g_inner_stop.load() == 1)
    g_inner_stop = VideoNetClient_DeviceProbeStopV2();
  else
    ++g_late;
}

}  // namespace

TEST_F(SimTest, ProbeReportsEveryVisibleRecorderRepeatedlyUntilStopped) {
  g_reports.clear();
  g_total = 0;
  g_late = 0;
  g_stopped = false;
  SdkSimRecorder hidden = recorder("TEST-HIDDEN", "10.0.0.7", 8000, 4);
  hidden.probe_visible = 0;
  ASSERT_EQ(0, SdkSim_AddRecorder(&hidden));
  VideoNetProbeParams params{5555, 5555};
  ASSERT_EQ(0, VideoNetClient_DeviceProbeStartV2(&params, onReport));
  EXPECT_EQ(VNC_ERR_BUSY, VideoNetClient_DeviceProbeStartV2(&params, onReport));
  // Two rounds at least: the repeats are what the library's duplicate suppression is for.
  ASSERT_TRUE(waitUntil([] {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_reports["TEST-A"] >= 2 && g_reports["TEST-B"] >= 2;
  }));
  ASSERT_EQ(0, VideoNetClient_DeviceProbeStopV2());
  g_stopped = true;
  const int total = g_total;
  std::this_thread::sleep_for(std::chrono::milliseconds(1300));  // longer than a round
  EXPECT_EQ(total, g_total.load());
  EXPECT_EQ(0, g_late.load());
  std::lock_guard<std::mutex> lock(g_mutex);
  EXPECT_EQ(0u, g_reports.count("TEST-HIDDEN"));
  EXPECT_EQ(2u, g_reports.size());
  EXPECT_EQ("10.0.0.6", g_addresses["TEST-B"]);
  EXPECT_EQ(0, VideoNetClient_DeviceProbeStopV2()) << "stopping no probe succeeds";
}

TEST_F(SimTest, ProbeStoppedFromItsOwnReportEndsAndCanStartAgain) {
  g_inner_stop = 1;
  VideoNetProbeParams params{5555, 5555};
  ASSERT_EQ(0, VideoNetClient_DeviceProbeStartV2(&params, stopFromReport));
  ASSERT_TRUE(waitUntil([] { return g_inner_stop.load() != 1; }));
  EXPECT_EQ(0, g_inner_stop.load());

  g_total = 0;
  g_late = 0;
  g_stopped = false;
  ASSERT_EQ(0, VideoNetClient_DeviceProbeStartV2(&params, onReport));
  ASSERT_TRUE(waitUntil([] { return g_total.load() > 0; }));
  EXPECT_EQ(0, VideoNetClient_Stop()) << "the SDK's Stop ends the probe as well";
  g_stopped = true;
  const int total = g_total;
  std::this_thread::sleep_for(std::chrono::milliseconds(1300));
  EXPECT_EQ(total, g_total.load());
  EXPECT_EQ(0, g_late.load()) << "reports after a stop returned";
}

TEST_F(SimTest, ProbeRefusesBadArguments) {
  VideoNetProbeParams zero{0, 5555};
  VideoNetProbeParams good{5555, 5555};
  EXPECT_EQ(VNC_ERR_ARGUMENT, VideoNetClient_DeviceProbeStartV2(nullptr, onReport));
  EXPECT_EQ(VNC_ERR_ARGUMENT, VideoNetClient_DeviceProbeStartV2(&zero, onReport));
  EXPECT_EQ(VNC_ERR_ARGUMENT, VideoNetClient_DeviceProbeStartV2(&good, nullptr));
  ASSERT_EQ(0, VideoNetClient_Stop());
  EXPECT_EQ(VNC_ERR_NOT_STARTED, VideoNetClient_DeviceProbeStartV2(&good, onReport));
}

namespace {

std::atomic<int> g_in_report{0};
void slowReport(const DeviceProbeRecord*) {
  ++g_in_report;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // both stops land inside it
  --g_in_report;
}

}  // namespace

TEST_F(SimTest, EveryConcurrentStopWaitsForTheReportInProgress) {
  g_in_report = 0;
  VideoNetProbeParams params{5555, 5555};
  ASSERT_EQ(0, VideoNetClient_DeviceProbeStartV2(&params, slowReport));
  ASSERT_TRUE(waitUntil([] { return g_in_report.load() > 0; }));
  std::atomic<int> late{0};
  auto stopper = [&](int (*stop)()) {
    return std::thread([&late, stop] {
      EXPECT_EQ(0, stop());
      late += g_in_report.load();
    });
  };
  std::thread probe_stop = stopper(VideoNetClient_DeviceProbeStopV2);
  std::thread sdk_stop = stopper(VideoNetClient_Stop);
  probe_stop.join();
  sdk_stop.join();
  EXPECT_EQ(0, late.load()) << "a stop returned while a report still ran";
}
