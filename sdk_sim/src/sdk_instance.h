// The state one SDK keeps between Start and Stop: its logins, its streams and its delivery
// threads. Both SDKs are instances of it; what differs between them lives in their export files.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "delivery_worker.h"
#include "network.h"

namespace sdksim {

class HandleCounter;

struct Login {
  int handle = 0;
  RecorderPtr recorder;

  // P2P per-login values, guarded by mutex.
  std::mutex mutex;
  std::map<std::string, std::string> attributes;
  std::map<std::pair<int, int>, ZWP2PVideoQualityBlock> quality;  // (channel, stream type)
  std::string cgi_reply;
};

class SIM_INTERNAL SdkInstance {
 public:
  SdkInstance(SdkKind kind, DeliveryContext& context, HandleCounter& handles);
  ~SdkInstance();

  int start();
  // Ends every stream and login and joins the delivery threads.
  int stop();
  bool started() const;

  int login(const RecorderPtr& recorder, int* huser);
  std::shared_ptr<Login> findLogin(int huser) const;

  int connect(int64_t* stream, int huser, int channel, int stream_type);
  int setCallback(int64_t stream, VideoNetFrameCallback vnc, P2PFrameCallback p2p, void* user,
                  bool playback);
  int control(int64_t stream, int command);
  int disconnect(int64_t stream);
  int inject(int64_t stream, int kind, int count);

 private:
  std::shared_ptr<Stream> findStream(int64_t handle) const;
  bool isHighQuality(int stream_type) const;
  // Connected streams of the recorder's device channel; mutex_ held.
  int streamsOfChannel(const SdkSimRecorder& recorder, int channel) const;

  const SdkKind kind_;
  DeliveryContext& context_;
  HandleCounter& handles_;
  mutable std::mutex mutex_;
  // Serialises Start and Stop, held across the joins but never by a delivery thread.
  std::mutex lifecycle_;
  bool started_ = false;
  std::map<int, std::shared_ptr<Login>> logins_;
  std::map<int64_t, std::shared_ptr<Stream>> streams_;
  std::vector<std::shared_ptr<DeliveryWorker>> workers_;
  size_t next_worker_ = 0;
};

}  // namespace sdksim
