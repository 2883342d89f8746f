#include "device_probe.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "delivery_worker.h"

namespace sdksim {
namespace {

constexpr auto kRound = std::chrono::seconds(1);

}  // namespace

DeviceProbe::DeviceProbe(Network& network, const void* owner) : network_(network), owner_(owner) {}

DeviceProbe::~DeviceProbe() { stop(); }

DeviceProbeRecord DeviceProbe::report(const SdkSimRecorder& r) {
  DeviceProbeRecord rec;
  std::memset(&rec, 0, sizeof rec);
  rec.size = sizeof rec;
  rec.device_type = 1;
  rec.port = static_cast<uint16_t>(r.port);
  rec.channels = static_cast<uint16_t>(r.channels);
  copyText(rec.device_id, r.device_id);
  copyText(rec.address, r.address);
  const size_t h = std::hash<std::string>{}(r.device_id);
  std::snprintf(rec.mac, sizeof rec.mac, "02:00:00:%02x:%02x:%02x", static_cast<unsigned>(h & 0xff),
                static_cast<unsigned>((h >> 8) & 0xff), static_cast<unsigned>((h >> 16) & 0xff));
  copyText(rec.model, r.model);
  copyText(rec.name, r.name);
  return rec;
}

void DeviceProbe::joinLocked(std::unique_lock<std::mutex>& lock) {
  // From a report there is nothing to wait for; and a stop elsewhere may be joining already.
  if (probe_thread_ == std::this_thread::get_id()) return;
  joined_.wait(lock, [&] { return !joining_; });
  if (!thread_.joinable()) return;
  std::thread t = std::move(thread_);
  joining_ = true;
  lock.unlock();
  t.join();
  lock.lock();
  joining_ = false;
  probe_thread_ = std::thread::id();
  joined_.notify_all();
}

int DeviceProbe::start(VideoNetProbeCallback callback) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (running_ || probe_thread_ == std::this_thread::get_id()) return kErrBusy;
  joinLocked(lock);  // a probe stopped from inside its own report
  if (running_ || thread_.joinable()) return kErrBusy;  // another thread started one meanwhile
  running_ = true;
  quit_ = false;
  thread_ = std::thread([this, callback] { run(callback); });
  probe_thread_ = thread_.get_id();
  return kOk;
}

int DeviceProbe::stop() {
  std::unique_lock<std::mutex> lock(mutex_);
  running_ = false;
  quit_ = true;
  wake_.notify_all();
  joinLocked(lock);
  return kOk;
}

void DeviceProbe::run(VideoNetProbeCallback callback) {
  setCallbackOwner(owner_);
  std::unique_lock<std::mutex> lock(mutex_);
  while (!quit_) {
    lock.unlock();
    const auto recorders = network_.all();
    lock.lock();
    for (const auto& r : recorders) {
      if (quit_) return;
      if (!r->probe_visible) continue;
      const DeviceProbeRecord rec = report(*r);
      lock.unlock();
      callback(&rec);
      lock.lock();
    }
    wake_.wait_for(lock, kRound, [&] { return quit_; });
  }
}

}  // namespace sdksim
