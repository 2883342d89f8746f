// kvVideoNetClient_DeviceProbeStartV2: searches for recorders for a number of seconds and hands
// the host the library's array of the devices found.
#include "device_probe.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "bridge_lines.h"
#include "kv_log.h"
#include "kvar_video.h"
#include "library_globals.h"

namespace {

constexpr size_t kKeyOffset = offsetof(DeviceProbeRecord, device_id);

// Both under probe_mutex, which is taken only briefly (emptying, one report, the count).
// Reports are taken from the emptying until the count, so the host's array stays as given.
bool probe_taking_reports = false;

// Keeps two probes of two host threads from emptying each other's results or meeting the SDK's
// refusal of a second probe; held for the whole of one probe.
std::mutex probe_run_mutex;

}  // namespace

void deviceProbeCallback(const DeviceProbeRecord* record) {
  CallbackScope scope;
  if (!scope.admitted() || !record) return;
  DeviceProbeRecord copy;
  std::memcpy(&copy, record, sizeof(copy));
  const char* text = reinterpret_cast<const char*>(&copy) + kKeyOffset;
  std::string key(text, strnlen(text, sizeof(copy) - kKeyOffset));
  std::lock_guard<std::mutex> lock(probe_mutex);
  if (!probe_taking_reports || probe_keys.count(key)) return;  // the first report of a device wins
  probe_results.push_back(copy);
  probe_keys.insert(std::move(key));
}

void probeCountdown(int seconds) {
  for (int n = seconds; n >= 0; --n) {
    LogTrace("검색 중 : %d 초 남음", n);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  }
}

int kvVideoNetClient_DeviceProbeStartV2(int seconds, int* count, DeviceProbeRecord** list) {
  if (!count || !list) {
    PrintResultLine("VideoNetClient_DeviceProbeStartV2", KV_ERR_ARGUMENT);
    return KV_ERR_ARGUMENT;
  }
  std::lock_guard<std::mutex> run(probe_run_mutex);
  {
    std::lock_guard<std::mutex> lock(probe_mutex);
    probe_keys.clear();
    probe_results.clear();
    probe_taking_reports = true;
  }

  VideoNetProbeParams params;
  params.listen_port = 5555;
  params.reply_port = 5555;
  const int result = VideoNetClient_DeviceProbeStartV2(&params, deviceProbeCallback);
  PrintResultLine("VideoNetClient_DeviceProbeStartV2", result);

  std::thread countdown(probeCountdown, seconds);
  countdown.join();

  int found = 0;
  {
    // From here until the next probe the array stays as the host is given it.
    std::lock_guard<std::mutex> lock(probe_mutex);
    probe_taking_reports = false;
    found = static_cast<int>(probe_results.size());
    if (found > 0) *list = probe_results.data();
  }
  *count = found;
  LogPrintOk("rst cnt : %d", found);

  kvVideoNetClient_DeviceProbeStopV2();
  return result;
}
