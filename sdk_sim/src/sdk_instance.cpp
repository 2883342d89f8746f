/*
 * Runs one SDK's life cycle: start creates the delivery workers, login stores a recorder under a
 * handle, and connect creates a stream, gives it to a worker and requests its picture loop. Later
 * calls find the stream by handle and pass the work to its worker. mutex_ guards the maps and the
 * started flag, and lifecycle_, always taken before it, keeps Start and Stop apart. Streams are
 * handed out as shared pointers, so one stays alive during a call even if another thread
 * disconnects it.
 */
#include "sdk_instance.h"

#include <algorithm>

#include "handle_counter.h"

namespace sdksim {
namespace {

// A few pacing threads serve all streams: delivery is a pointer hand-over, not encoding.
size_t workerCount() {
  // hardware_concurrency may return 0 when the number is unknown; the lower bound then still gives
  // 2 workers. 6 cores give 3, and 16 give 4.
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp<size_t>(cores / 2, 2, 4);
}

}  // namespace

SdkInstance::SdkInstance(SdkKind kind, DeliveryContext& context, HandleCounter& handles)
    : kind_(kind), context_(context), handles_(handles) {}

SdkInstance::~SdkInstance() { stop(); }

bool SdkInstance::started() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return started_;
}

int SdkInstance::start() {
  // Callbacks run only while the SDK is started; waiting for a Stop here would deadlock it.
  if (callbackOwner() == this) return kOk;
  std::lock_guard<std::mutex> life(lifecycle_);
  std::lock_guard<std::mutex> lock(mutex_);
  if (started_) return kOk;
  for (size_t i = 0; i < workerCount(); ++i)
    workers_.push_back(std::make_shared<DeliveryWorker>(context_, this));
  // Set under the same lock as the workers are created, so whoever sees started_ as true also
  // finds workers_ filled, which the modulo in connect relies on.
  started_ = true;
  return kOk;
}

int SdkInstance::stop() {
  if (callbackOwner() == this)
    return kErrInCallback;  // it would have to join the thread it runs on
  std::lock_guard<std::mutex> life(lifecycle_);
  std::map<int64_t, std::shared_ptr<Stream>> streams;
  std::vector<std::shared_ptr<DeliveryWorker>> workers;
  {
    // The state is moved out under the lock, but closing and joining happen after it is released.
    // A callback still running on a worker can then call into this instance and get an error,
    // where otherwise it would block on mutex_ while Stop waits for its thread. A second Stop
    // finds everything empty and returns kOk.
    std::lock_guard<std::mutex> lock(mutex_);
    started_ = false;
    streams.swap(streams_);
    workers.swap(workers_);
    logins_.clear();
  }
  for (auto& [handle, stream] : streams) stream->worker->close(*stream);
  for (auto& w : workers) w->shutdown();
  return kOk;
}

int SdkInstance::login(const RecorderPtr& recorder, int* huser) {
  auto login = std::make_shared<Login>();
  login->recorder = recorder;
  std::lock_guard<std::mutex> lock(mutex_);
  // Checked under the lock that also stores the login, so no login can slip in after Stop has
  // cleared the map.
  if (!started_) return kErrNotStarted;
  login->handle = handles_.nextLogin();
  logins_[login->handle] = login;
  *huser = login->handle;
  return kOk;
}

std::shared_ptr<Login> SdkInstance::findLogin(int huser) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = logins_.find(huser);
  return it == logins_.end() ? nullptr : it->second;
}

std::shared_ptr<Stream> SdkInstance::findStream(int64_t handle) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = streams_.find(handle);
  return it == streams_.end() ? nullptr : it->second;
}

// Counts high and low streams together, across all logins that hold the same recorder object. The
// comparison is by address, so after a recorder is replaced in the network, streams of logins to
// the old record do not count against the new one.
int SdkInstance::streamsOfChannel(const SdkSimRecorder& recorder, int channel) const {
  int n = 0;
  for (const auto& [handle, stream] : streams_) {
    auto login = logins_.find(stream->huser);
    n += stream->channel == channel && login != logins_.end() &&
         login->second->recorder.get() == &recorder;
  }
  return n;
}

// Each SDK has its own constant for the high stream; any other type is treated as low.
bool SdkInstance::isHighQuality(int stream_type) const {
  return stream_type == (kind_ == SdkKind::Vnc ? VNC_STREAM_HIGH : ZWP_STREAM_HIGH);
}

int SdkInstance::connect(int64_t* out, int huser, int channel, int stream_type) {
  std::shared_ptr<Stream> stream;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_) return kErrNotStarted;
    auto it = logins_.find(huser);
    if (it == logins_.end()) return kErrHandle;
    const SdkSimRecorder& r = *it->second->recorder;
    if (channel < 0 || channel >= r.channels) return kErrChannel;
    // The count and the insertion below happen under one lock, so two connects cannot both take
    // the last place. With a limit of 2, the third stream on a channel gets kErrStreamLimit, and 0
    // turns the check off.
    if (r.streams_per_channel > 0 &&
        streamsOfChannel(*it->second->recorder, channel) >= r.streams_per_channel)
      return kErrStreamLimit;
    const bool high = isHighQuality(stream_type);
    stream = std::make_shared<Stream>();
    stream->handle = handles_.nextStream();
    stream->kind = kind_;
    stream->huser = huser;
    stream->channel = channel;
    stream->stream_type = stream_type;
    // Streams with equal keys share one encoded loop. On the default recorder, the low stream of
    // channel 3 asks for H.264, 640x360, colour 3, 25 frames per second.
    stream->loop_key =
        LoopKey{channelCodec(r, channel), high ? r.high_width : r.low_width,
                high ? r.high_height : r.low_height, paletteIndex(channel), r.frame_rate};
    // Workers are used in turn: with 3 of them, successive streams go to 0, 1, 2 and then 0 again.
    stream->worker = workers_[next_worker_++ % workers_.size()];
    streams_[stream->handle] = stream;
    // Attaching while mutex_ is held means that Stop either finds this stream together with its
    // worker or has already made connect fail.
    stream->worker->attach(stream);
  }
  // This only queues the key, so connect returns without waiting for the encoder; the loop cache
  // has its own mutex.
  context_.loops.request(stream->loop_key);
  *out = stream->handle;
  return kOk;
}

int SdkInstance::setCallback(int64_t handle, VideoNetFrameCallback vnc, P2PFrameCallback p2p,
                             void* user, bool playback) {
  // A handle that was disconnected or never given out yields kErrHandle here, as in control and
  // inject.
  auto stream = findStream(handle);
  if (!stream) return kErrHandle;
  return stream->worker->setCallback(*stream, vnc, p2p, user, playback);
}

int SdkInstance::control(int64_t handle, int command) {
  auto stream = findStream(handle);
  if (!stream) return kErrHandle;
  return stream->worker->control(*stream, command);
}

int SdkInstance::disconnect(int64_t handle) {
  std::shared_ptr<Stream> stream;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = streams_.find(handle);
    if (it == streams_.end()) return kErrHandle;
    stream = it->second;
    // The handle is removed before the stream is closed, so of two simultaneous disconnects one
    // closes it and the other gets kErrHandle. close runs after the lock is released, as in stop.
    streams_.erase(it);
  }
  return stream->worker->close(*stream);
}

int SdkInstance::inject(int64_t handle, int kind, int count) {
  auto stream = findStream(handle);
  if (!stream) return kErrHandle;
  return stream->worker->inject(*stream, kind, count);
}

}  // namespace sdksim
