// kvVideoNetClient_DeviceProbeStartV2: searches for recorders for a number of seconds and hands
// the host the library's array of the devices found.
#include "device_probe.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "kv_export.h"
#include "kv_log.h"
#include "kvar_video.h"

namespace {

constexpr size_t kKeyOffset = offsetof(DeviceProbeRecord, device_id);

// probe_mutex guards the results and the key set, taken only briefly (emptying, one report,
// the count). probe_run_mutex keeps two probes of two host threads from mixing their results.
std::mutex probe_mutex;
std::vector<DeviceProbeRecord> probe_results;
std::unordered_set<std::string> probe_keys;
bool probe_taking_reports = false;
std::mutex probe_run_mutex;

void PrintResult(const char* function, int result) {
  const std::string format = std::string(result != 0 ? "Error, " : "Sucess, ") + function + " : %d";
  LogConsole(StringFormat(format, result).c_str(), result != 0 ? FOREGROUND_RED : FOREGROUND_GREEN);
}

}  // namespace

void deviceProbeCallback(const DeviceProbeRecord* record) {
  if (!record) return;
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

extern "C" KV_API int kvVideoNetClient_DeviceProbeStartV2(int seconds, int* count,
                                                          DeviceProbeRecord** list) {
  if (!count || !list) {
    PrintResult("kvVideoNetClient_DeviceProbeStartV2", KV_ERR_ARGUMENT);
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
  PrintResult("VideoNetClient_DeviceProbeStartV2", result);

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
