#include "delivery_worker.h"

#include <algorithm>
#include <cstring>

#include "frame_event.h"
#include "sdk_sim_control.h"

namespace sdksim {
namespace {

using Clock = std::chrono::steady_clock;
thread_local const void* t_callback_owner = nullptr;

// A schedule that has fallen this far behind (a slow callback) restarts from now rather than
// delivering the backlog in a burst.
constexpr auto kMaxLag = std::chrono::seconds(1);
// How often a started stream looks again for a loop that is still being encoded.
constexpr auto kLoopPoll = std::chrono::milliseconds(10);
// A playback stream replays a recording that began this long before the stream was started.
constexpr auto kPlaybackAge = std::chrono::hours(1);

constexpr size_t kOversize = 8u << 20;
constexpr size_t kRandomSize = 2000;

}  // namespace

const void* callbackOwner() { return t_callback_owner; }
void setCallbackOwner(const void* owner) { t_callback_owner = owner; }

DeliveryWorker::DeliveryWorker(DeliveryContext& context, const void* owner)
    : context_(context), owner_(owner), thread_([this] { run(); }) {}

DeliveryWorker::~DeliveryWorker() { shutdown(); }

void DeliveryWorker::shutdown() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  work_.notify_all();
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void DeliveryWorker::attach(const std::shared_ptr<Stream>& stream) {
  std::lock_guard<std::mutex> lock(mutex_);
  streams_.push_back(stream);
}

int DeliveryWorker::setCallback(Stream& stream, VideoNetFrameCallback vnc, P2PFrameCallback p2p,
                                void* user, bool playback) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stream.closed) return kErrHandle;
    stream.vnc_callback = vnc;
    stream.p2p_callback = p2p;
    stream.user = user;
    stream.playback = playback;
  }
  work_.notify_all();
  return kOk;
}

void DeliveryWorker::stopLocked(std::unique_lock<std::mutex>& lock, Stream& stream) {
  stream.started = false;
  // From inside the stream's own callback there is nothing to wait for: nothing follows it.
  idle_.wait(lock, [&] {
    return !stream.in_callback || stream.callback_thread == std::this_thread::get_id();
  });
}

int DeliveryWorker::control(Stream& stream, int command) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (stream.closed) return kErrHandle;
  if (command == 1) {
    if (!stream.started) {
      stream.started = true;
      stream.loop.reset();  // restart from the loop's first (key) frame
    }
    lock.unlock();
    work_.notify_all();
    return kOk;
  }
  if (command == 2) {
    stopLocked(lock, stream);
    return kOk;
  }
  return kErrArgument;
}

int DeliveryWorker::close(Stream& stream) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (stream.closed) return kErrHandle;
  stopLocked(lock, stream);
  stream.closed = true;
  stream.injected.clear();
  streams_.erase(
      std::remove_if(streams_.begin(), streams_.end(),
                     [&](const std::shared_ptr<Stream>& s) { return s.get() == &stream; }),
      streams_.end());
  return kOk;
}

int DeliveryWorker::inject(Stream& stream, int kind, int count) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stream.closed) return kErrHandle;
    stream.injected.insert(stream.injected.end(), static_cast<size_t>(count), kind);
  }
  work_.notify_all();
  return kOk;
}

void DeliveryWorker::fillBad(int kind, const Stream& stream, std::vector<uint8_t>& out) {
  auto randomBytes = [&](size_t n) {
    out.resize(n);
    for (auto& b : out) b = static_cast<uint8_t>(random_());
  };
  switch (kind) {
    case SDK_SIM_BAD_19_BYTES:
      out.assign(19, 0);
      for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<uint8_t>(0xF0 ^ i);  // a status packet, not video
      break;
    case SDK_SIM_BAD_TRUNCATED: {
      const auto& next = stream.loop->frames[stream.position].data;
      out.assign(next.begin(), next.begin() + static_cast<ptrdiff_t>(next.size() / 2));
      break;
    }
    case SDK_SIM_BAD_ZERO_LENGTH:
      out.clear();
      break;
    case SDK_SIM_BAD_RANDOM:
      randomBytes(kRandomSize);
      break;
    default:
      randomBytes(kOversize);
      break;
  }
}

void DeliveryWorker::deliver(std::unique_lock<std::mutex>& lock, Stream& stream) {
  const auto period = std::chrono::nanoseconds(1000000000LL / stream.loop_key.fps);
  const bool poison = context_.poison.load(std::memory_order_relaxed);
  FrameEvent event;
  event.sequence = stream.sequence++;
  event.stream_ms = stream.regular * 1000u / static_cast<unsigned>(stream.loop_key.fps);
  event.wall_time =
      stream.wall_base + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                             period * static_cast<int64_t>(stream.regular));
  if (!stream.injected.empty()) {
    fillBad(stream.injected.front(), stream, scratch_);
    stream.injected.pop_front();
    // A zero-length frame still has a valid data pointer.
    if (scratch_.capacity() == 0) scratch_.reserve(1);
    event.data = scratch_.data();
    event.length = static_cast<uint32_t>(scratch_.size());
  } else {
    const EncodedFrame& frame = stream.loop->frames[stream.position];
    stream.position = (stream.position + 1) % stream.loop->frames.size();
    ++stream.regular;
    stream.next_due += period;
    if (Clock::now() - stream.next_due > kMaxLag) stream.next_due = Clock::now();
    event.key = frame.key;
    event.length = static_cast<uint32_t>(frame.data.size());
    if (poison) {
      scratch_.assign(frame.data.begin(), frame.data.end());
      event.data = scratch_.data();
    } else {
      event.data = frame.data.data();  // the loop outlives the call: no copy
    }
  }

  VideoNetFrameCallback vnc = stream.vnc_callback;
  P2PFrameCallback p2p = stream.p2p_callback;
  void* user = stream.user;
  stream.in_callback = true;
  stream.callback_thread = std::this_thread::get_id();
  lock.unlock();
  invokeFrameCallback(stream, vnc, p2p, user, event, poison);
  if (poison && event.data == scratch_.data()) std::memset(scratch_.data(), 0xA5, scratch_.size());
  context_.delivered.fetch_add(1, std::memory_order_relaxed);
  lock.lock();
  stream.in_callback = false;
  idle_.notify_all();
}

void DeliveryWorker::run() {
  setCallbackOwner(owner_);
  std::unique_lock<std::mutex> lock(mutex_);
  std::vector<std::shared_ptr<Stream>> due;
  while (!quit_) {
    const auto now = Clock::now();
    auto wake = now + std::chrono::seconds(1);
    due.clear();
    for (const auto& s : streams_) {
      if (!s->deliverable()) continue;
      if (!s->loop) {
        s->loop = context_.loops.peek(s->loop_key);
        if (!s->loop) {
          wake = std::min(wake, now + kLoopPoll);
          continue;
        }
        s->position = 0;
        s->sequence = 0;
        s->regular = 0;
        s->next_due = now;
        s->wall_base =
            std::chrono::system_clock::now() - (s->playback ? kPlaybackAge : std::chrono::hours(0));
      }
      if (!s->injected.empty() || s->next_due <= now)
        due.push_back(s);
      else
        wake = std::min(wake, s->next_due);
    }
    if (due.empty()) {
      work_.wait_until(lock, wake);
      continue;
    }
    for (const auto& s : due) {
      // Another stream's callback released the lock: this one may have been stopped since, or
      // restarted without its loop, which the next scan picks up again.
      if (!quit_ && s->deliverable() && s->loop) deliver(lock, *s);
    }
  }
}

}  // namespace sdksim
