// The simulated network: the recorders that logins and probes find.
#pragma once

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sdk_sim_control.h"
#include "sim_export.h"

namespace sdksim {

using RecorderPtr = std::shared_ptr<const SdkSimRecorder>;

class SIM_INTERNAL Network {
 public:
  Network();

  static SdkSimRecorder defaultRecorder();
  static bool valid(const SdkSimRecorder& recorder);
  // Whether pictures of this codec, size and rate can be encoded (what a recorder's streams
  // and an encode ahead both require).
  static bool validPictures(int codec, int width, int height, int frame_rate);

  // Replaces a recorder with the same address and port or the same device id.
  bool add(const SdkSimRecorder& recorder);
  void clear();
  void reset();  // the default recorder alone

  RecorderPtr findByAddress(const std::string& address, int port) const;
  RecorderPtr findById(const std::string& device_id) const;
  std::vector<RecorderPtr> all() const;

 private:
  mutable std::mutex mutex_;
  std::vector<RecorderPtr> recorders_;
};

// Copies a text into a fixed-size field, cut to fit and always terminated.
template <size_t N>
void copyText(char (&field)[N], const char* text) {
  const size_t n = strnlen(text, N - 1);
  std::memcpy(field, text, n);
  std::memset(field + n, 0, N - n);
}

// Codec of one channel of a recorder (SDK_SIM_CODEC_*).
int channelCodec(const SdkSimRecorder& recorder, int channel);

}  // namespace sdksim
