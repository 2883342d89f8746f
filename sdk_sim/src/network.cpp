/*
 * Keeps the list of simulated recorders under one mutex and hands them out as shared pointers to
 * constant records. Replacing or clearing recorders changes only the list: a login that already
 * holds a pointer keeps its old record unchanged. A record is validated before it enters through
 * add, so later code can treat its text fields as C strings and its picture sizes as encodable.
 */
#include "network.h"

#include <cstring>

namespace sdksim {
namespace {

template <size_t N>
bool terminated(const char (&field)[N]) {
  return std::memchr(field, '\0', N) != nullptr;
}

}  // namespace

// Starting from reset means that a process without any set-up already finds the default recorder.
Network::Network() { reset(); }

SdkSimRecorder Network::defaultRecorder() {
  // The simulator's settings for the recorder a demo finds without any set-up.
  SdkSimRecorder r;
  // Zeroing also covers the fields not set below, such as streams_per_channel, where 0 means no
  // limit on connects.
  std::memset(&r, 0, sizeof r);
  copyText(r.address, "127.0.0.1");
  r.port = 9000;
  copyText(r.device_id, "KVSIM-0001");
  copyText(r.user, "admin");
  copyText(r.password, "admin1234");
  copyText(r.name, "Simulated Recorder");
  copyText(r.model, "SIM-NVR16");
  r.channels = 16;
  r.codec = SDK_SIM_CODEC_H264;
  r.h265_channels = 0;
  r.low_width = 640;
  r.low_height = 360;
  r.high_width = 1920;
  r.high_height = 1080;
  r.frame_rate = 25;
  r.probe_visible = 1;
  return r;
}

bool Network::validPictures(int codec, int width, int height, int frame_rate) {
  // Width and height must be even because the 4:2:0 pictures store colour at half size in both
  // directions: 640x360 passes, 641x360 does not.
  return (codec == SDK_SIM_CODEC_H264 || codec == SDK_SIM_CODEC_H265) && width >= 16 &&
         height >= 16 && width <= 4096 && height <= 4096 && width % 2 == 0 && height % 2 == 0 &&
         frame_rate >= 1 && frame_rate <= 60;
}

bool Network::valid(const SdkSimRecorder& r) {
  // The termination checks come first, since add compares these fields with strcmp, which would
  // otherwise run past the array.
  return terminated(r.address) && terminated(r.device_id) && terminated(r.user) &&
         terminated(r.password) && terminated(r.name) && terminated(r.model) &&
         r.address[0] != '\0' && r.device_id[0] != '\0' && r.channels >= 1 && r.channels <= 256 &&
         r.streams_per_channel >= 0 &&
         validPictures(r.codec, r.low_width, r.low_height, r.frame_rate) &&
         validPictures(r.codec, r.high_width, r.high_height, r.frame_rate);
}

bool Network::add(const SdkSimRecorder& recorder) {
  if (!valid(recorder)) return false;
  auto added = std::make_shared<const SdkSimRecorder>(recorder);
  std::lock_guard<std::mutex> lock(mutex_);
  // One new recorder can displace two old ones, when it has the address and port of the first and
  // the device id of the second. Removal and insertion share one lock, so no lookup sees the list
  // in between.
  for (auto it = recorders_.begin(); it != recorders_.end();) {
    const SdkSimRecorder& r = **it;
    bool same_address = std::strcmp(r.address, recorder.address) == 0 && r.port == recorder.port;
    bool same_id = std::strcmp(r.device_id, recorder.device_id) == 0;
    it = (same_address || same_id) ? recorders_.erase(it) : it + 1;
  }
  recorders_.push_back(std::move(added));
  return true;
}

void Network::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  recorders_.clear();
}

void Network::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  recorders_.assign(1, std::make_shared<const SdkSimRecorder>(defaultRecorder()));
}

RecorderPtr Network::findByAddress(const std::string& address, int port) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& r : recorders_)
    if (address == r->address && port == r->port) return r;
  return nullptr;
}

RecorderPtr Network::findById(const std::string& device_id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& r : recorders_)
    if (device_id == r->device_id) return r;
  return nullptr;
}

std::vector<RecorderPtr> Network::all() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return recorders_;
}

int channelCodec(const SdkSimRecorder& recorder, int channel) {
  // The bit test applies to channels 0 to 63 only, which keeps the shift count below 64; a
  // recorder may have up to 256 channels, and the higher ones use its general codec. With
  // h265_channels at 5 (binary 101), channels 0 and 2 are H.265.
  if (channel >= 0 && channel < 64 && (recorder.h265_channels >> channel) & 1u)
    return SDK_SIM_CODEC_H265;
  return recorder.codec;
}

}  // namespace sdksim
