// Shared set-up of the simulator tests: a known network, logins, and frame capture that reads
// the descriptors at their documented byte offsets.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "VideoNetClient.h"
#include "ZWP2PVNClient.h"
#include "sdk_sim_control.h"

namespace simtest {

constexpr auto kWait = std::chrono::seconds(30);  // generous: the machine may be loaded

enum class Sdk { Vnc, P2p };

// Polls a condition that no notification announces (for instance a flag set in a callback).
inline bool waitUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kWait;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

inline SdkSimRecorder recorder(const char* id, const char* address, int port, int channels) {
  SdkSimRecorder r;
  SdkSim_DefaultRecorder(&r);
  std::snprintf(r.device_id, sizeof r.device_id, "%s", id);
  std::snprintf(r.address, sizeof r.address, "%s", address);
  r.port = port;
  r.channels = channels;
  std::snprintf(r.user, sizeof r.user, "tester");
  std::snprintf(r.password, sizeof r.password, "s3cret-pw");
  r.low_width = 320;
  r.low_height = 180;
  r.high_width = 640;
  r.high_height = 360;
  return r;
}

inline int vncLogin(const char* address, int port, const char* user, const char* password,
                    int* huser) {
  VideoNetLoginInfo info;
  std::memset(&info, 0, sizeof info);
  std::snprintf(info.address, sizeof info.address, "%s", address);
  info.port = port;
  std::snprintf(info.user, sizeof info.user, "%s", user);
  std::snprintf(info.password, sizeof info.password, "%s", password);
  return VideoNetClient_UserLogin(&info, huser);
}

inline int p2pLogin(const char* id, const char* user, const char* password, int* huser) {
  ZWP2PLoginInfo info;
  std::memset(&info, 0, sizeof info);
  std::snprintf(info.device_id, sizeof info.device_id, "%s", id);
  std::snprintf(info.user, sizeof info.user, "%s", user);
  std::snprintf(info.password, sizeof info.password, "%s", password);
  return ZWP2PVNClient_UserLogin(&info, huser);
}

inline int connect(Sdk sdk, int huser, int channel, int stream_type, int64_t* stream) {
  *stream = -1;
  if (sdk == Sdk::Vnc) {
    StreamConnectInfo info{channel, 1, stream_type};
    return VideoNetClient_RealStreamConnect(stream, huser, &info);
  }
  P2PConnectInfo info;
  std::memset(&info, 0, sizeof info);
  info.channel = channel;
  info.stream_type = stream_type;
  return ZWP2PVNClient_RealStreamConnect(stream, huser, &info);
}

inline int control(Sdk sdk, int64_t stream, int command) {
  return sdk == Sdk::Vnc ? VideoNetClient_StreamMediaControl(stream, command)
                         : ZWP2PVNClient_StreamMediaControl(stream, command);
}

inline int disconnect(Sdk sdk, int64_t stream) {
  return sdk == Sdk::Vnc ? VideoNetClient_RealStreamDisconnect(stream)
                         : ZWP2PVNClient_RealStreamDisconnect(stream);
}

// One frame as read through the descriptor's documented offsets, payload copied.
struct Frame {
  int64_t stream = 0;
  std::vector<uint8_t> payload;
  const uint8_t* data = nullptr;  // the pointer the SDK gave
  uint32_t length = 0;
  int32_t flags = 0;
  uint16_t clock[8] = {};  // VideoNetClient: year .. millisecond
  uint32_t timestamp = 0;  // P2P
  int64_t user = 0;
};

template <typename T>
T readAt(const void* base, size_t offset) {
  T value;
  std::memcpy(&value, static_cast<const uint8_t*>(base) + offset, sizeof value);
  return value;
}

inline Frame readVnc(int64_t stream, const void* d) {
  Frame f;
  f.stream = stream;
  f.data = readAt<const uint8_t*>(d, 8);
  f.length = readAt<uint32_t>(d, 16);
  for (int i = 0; i < 8; ++i) f.clock[i] = readAt<uint16_t>(d, 24 + 2 * i);
  f.flags = readAt<int32_t>(d, 40);
  return f;
}

inline Frame readP2p(int64_t stream, const void* d) {
  Frame f;
  f.stream = stream;
  f.flags = readAt<int32_t>(d, 0);
  f.timestamp = readAt<uint32_t>(d, 20);
  f.data = readAt<const uint8_t*>(d, 32);
  f.length = readAt<uint32_t>(d, 40);
  return f;
}

// Collects frames from callbacks of either SDK; the user data is the collector.
class Collector {
 public:
  using Hook = std::function<void(Frame&)>;
  explicit Collector(size_t keep_payloads = SIZE_MAX) : keep_(keep_payloads) {}

  static int onVnc(int64_t stream, const VideoNetFrameInfo* info, void* user) {
    static_cast<Collector*>(user)->add(readVnc(stream, info), user);
    return 0;
  }
  static int onP2p(int64_t stream, const P2PFrameInfo* info, void* user) {
    static_cast<Collector*>(user)->add(readP2p(stream, info), user);
    return 0;
  }
  int subscribe(Sdk sdk, int64_t stream, bool playback = false) {
    if (sdk == Sdk::Vnc)
      return playback ? VideoNetClient_HistoryStreamCB(stream, onVnc, this)
                      : VideoNetClient_StreamMediaCB(stream, onVnc, this);
    return playback ? ZWP2PVNClient_HistoryStreamCB(stream, onP2p, this)
                    : ZWP2PVNClient_StreamMediaCB(stream, onP2p, this);
  }

  void setHook(Hook hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    hook_ = std::move(hook);
  }
  bool waitFor(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, kWait, [&] { return frames_.size() >= count; });
  }
  std::vector<Frame> frames() {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_;
  }
  size_t count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_.size();
  }

 private:
  void add(Frame f, void* user) {
    f.user = reinterpret_cast<intptr_t>(user);
    std::lock_guard<std::mutex> lock(mutex_);
    if (frames_.size() < keep_ && f.data) f.payload.assign(f.data, f.data + f.length);
    if (hook_) hook_(f);
    frames_.push_back(std::move(f));
    cv_.notify_all();
  }

  size_t keep_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Frame> frames_;
  Hook hook_;
};

// Every test starts from a network of two recorders with small pictures, both SDKs started.
class SimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SdkSim_Reset();
    SdkSim_ClearRecorders();
    SdkSimRecorder a = recorder("TEST-A", "10.0.0.5", 8000, 8);
    a.h265_channels = 1u << 5;
    ASSERT_EQ(0, SdkSim_AddRecorder(&a));
    SdkSimRecorder b = recorder("TEST-B", "10.0.0.6", 8000, 64);
    b.low_width = b.low_height = b.high_width = b.high_height = 64;
    ASSERT_EQ(0, SdkSim_AddRecorder(&b));
    ZWP2PStartParams params;
    std::memset(&params, 0, sizeof params);
    ASSERT_EQ(0, VideoNetClient_Start());
    ASSERT_EQ(0, ZWP2PVNClient_Start(&params));
  }
  void TearDown() override { SdkSim_Reset(); }

  int login(Sdk sdk, const char* id = "TEST-A") {
    int huser = 0;
    const std::string address = std::string(id) == "TEST-A" ? "10.0.0.5" : "10.0.0.6";
    int rc = sdk == Sdk::Vnc ? vncLogin(address.c_str(), 8000, "tester", "s3cret-pw", &huser)
                             : p2pLogin(id, "tester", "s3cret-pw", &huser);
    EXPECT_EQ(0, rc);
    return huser;
  }
};

}  // namespace simtest
