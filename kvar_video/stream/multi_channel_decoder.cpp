#include "multi_channel_decoder.h"

#include <chrono>
#include <memory>
#include <utility>

#include "channel_decoder.h"
#include "kv_log.h"
#include "log_file.h"
#include "rate_limited_log.h"
#include "thread_share.h"

namespace {

RateLimiter g_push_error_lines;
RateLimiter g_overflow_lines;

int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

struct MultiChannelDecoder::Channel {
  explicit Channel(int i) : index(i) {}

  const int index;
  std::mutex mutex;  // guards the fields up to generation
  std::deque<FramePacket> queue;
  size_t bytes = 0;
  bool scheduled = false;                   // in the ready list or held by a worker
  bool awaitingKey = false;                 // packets are dropped until the next key frame
  bool closed = false;                      // closed or stopped, no packet since: free contexts
  bool busy = false;                        // had a packet within the busy window
  int64_t lastPacketNs = 0;                 // steady clock
  int64_t frames = 0;                       // handed over, dropped ones too
  std::atomic<uint32_t> generation{0};      // raised by every close
  std::unique_ptr<ChannelDecoder> decoder;  // the holding worker's alone
  // Written by the holding worker after each packet, read by the sharing worker.
  std::atomic<int> costMilli{0};
  std::atomic<bool> needsThreads{false};
  std::atomic<int> threads{1};
  std::atomic<int> offeredThreads{1};  // the channel's share, written by the sharing worker
};

MultiChannelDecoder::MultiChannelDecoder(FrameSink& sink) : sink_(sink) {
  for (auto& c : channels_) c.store(nullptr, std::memory_order_relaxed);
  WriteLogFile(kDecodeLogFile, "MultiChannelDecoder");
}

MultiChannelDecoder::~MultiChannelDecoder() {
  Stop();
  for (auto& c : channels_) delete c.exchange(nullptr);
}

MultiChannelDecoder::Channel* MultiChannelDecoder::FindChannel(int channel) const {
  if (static_cast<unsigned>(channel) >= static_cast<unsigned>(kChannelCount)) return nullptr;
  return channels_[channel].load(std::memory_order_acquire);
}

MultiChannelDecoder::Channel* MultiChannelDecoder::GetChannel(int channel) {
  Channel* c = FindChannel(channel);
  if (c || static_cast<unsigned>(channel) >= static_cast<unsigned>(kChannelCount)) return c;
  // Channels are made on their first frame: most of the 2000 never see one.
  auto made = std::make_unique<Channel>(channel);
  Channel* expected = nullptr;
  if (channels_[channel].compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel)) {
    return made.release();
  }
  return expected;
}

bool MultiChannelDecoder::Admit(int channel, const void* data, uint32_t length) {
  if (static_cast<unsigned>(channel) >= static_cast<unsigned>(kChannelCount) || stopped_) {
    return false;
  }
  if (!data || length == 0 || length > kMaxPayloadBytes) {
    if (g_push_error_lines.Allow()) LogPrintRaw("pushFrame_p2p error");
    return false;
  }
  return true;
}

void MultiChannelDecoder::pushFrame(int channel, const VideoNetFrameInfo& frame) {
  receivedFrames_.fetch_add(1, std::memory_order_relaxed);
  if (Admit(channel, frame.data, frame.length)) {
    Push(channel, FramePacket::FromVideoNet(frame), kAnyGeneration);
  }
}

void MultiChannelDecoder::pushFrame_p2p(int channel, const P2PFrameInfo& frame) {
  receivedFrames_.fetch_add(1, std::memory_order_relaxed);
  if (Admit(channel, frame.data, frame.length)) {
    Push(channel, FramePacket::FromP2P(frame), kAnyGeneration);
  }
}

void MultiChannelDecoder::pushFrame(int channel, const VideoNetFrameInfo& frame,
                                    uint32_t generation) {
  receivedFrames_.fetch_add(1, std::memory_order_relaxed);
  if (Admit(channel, frame.data, frame.length)) {
    Push(channel, FramePacket::FromVideoNet(frame), generation);
  }
}

void MultiChannelDecoder::pushFrame_p2p(int channel, const P2PFrameInfo& frame,
                                        uint32_t generation) {
  receivedFrames_.fetch_add(1, std::memory_order_relaxed);
  if (Admit(channel, frame.data, frame.length)) {
    Push(channel, FramePacket::FromP2P(frame), generation);
  }
}

void MultiChannelDecoder::DropQueued(Channel& c) {
  queuedBytes_.fetch_sub(c.bytes, std::memory_order_relaxed);
  c.queue.clear();
  c.bytes = 0;
}

void MultiChannelDecoder::Push(int channel, FramePacket&& packet, int64_t expected) {
  if (!packet.packet) return;  // out of memory: nothing to queue
  packet.arrivalNs = SteadyNs();
  Channel* c = GetChannel(channel);
  if (!c) return;
  const size_t size = packet.size();
  bool schedule = false;
  bool overflow = false;
  int64_t dropped = 0;
  {
    std::lock_guard<std::mutex> lock(c->mutex);
    if (expected != kAnyGeneration &&
        static_cast<uint32_t>(expected) != c->generation.load(std::memory_order_relaxed)) {
      staleFrames_.fetch_add(1, std::memory_order_relaxed);
      return;
    }
    c->lastPacketNs = packet.arrivalNs;
    packet.sequence = ++c->frames;
    if (!c->busy) {
      c->busy = true;
      busyChannels_.fetch_add(1, std::memory_order_relaxed);
    }
    bool accept = true;
    if (c->awaitingKey) {
      accept = packet.key;
      if (accept)
        c->awaitingKey = false;
      else
        dropped = 1;
    }
    if (accept && (c->queue.size() >= kMaxQueuedPackets || c->bytes + size > kMaxQueuedBytes)) {
      // Decoding has fallen behind this stream: its queue only holds the past. Drop it, and
      // the frames after it up to a key frame, from which the stream decodes again.
      overflow = true;
      dropped = static_cast<int64_t>(c->queue.size());
      DropQueued(*c);
      if (!packet.key) {
        accept = false;
        c->awaitingKey = true;
        ++dropped;
      }
    }
    if (accept) {
      c->closed = false;
      packet.generation = c->generation.load(std::memory_order_relaxed);
      c->bytes += size;
      c->queue.push_back(std::move(packet));
      const size_t total = queuedBytes_.fetch_add(size, std::memory_order_relaxed) + size;
      size_t peak = peakQueuedBytes_.load(std::memory_order_relaxed);
      while (total > peak &&
             !peakQueuedBytes_.compare_exchange_weak(peak, total, std::memory_order_relaxed)) {
      }
      if (!c->scheduled) {
        c->scheduled = true;
        schedule = true;
      }
    }
  }
  if (dropped) droppedPackets_.fetch_add(dropped, std::memory_order_relaxed);
  if (overflow && g_overflow_lines.Allow()) {
    LogPrint(
        "MultiChannelDecoder queue full : channel %d, %d packets dropped up to the next key frame",
        channel, static_cast<int>(dropped));
  }
  if (schedule) Schedule(c);
}

void MultiChannelDecoder::Schedule(Channel* channel) {
  {
    std::lock_guard<std::mutex> lock(scheduleMutex_);
    ready_.push_back(channel);
  }
  workCondition_.notify_one();
}

void MultiChannelDecoder::StartDecoder() {
  if (stopped_) return;
  LogPrintOk("MultiChannelDecoder::StartDecoder()");
  WriteLogFile(kDecodeLogFile, "MultiChannelDecoder::StartDecoder()");
  std::lock_guard<std::mutex> lock(lifeMutex_);
  if (stopped_ || !workers.empty()) return;
  for (int i = 0; i < kWorkerCount; ++i) workers.emplace_back([this] { workerLoop(); });
}

void MultiChannelDecoder::Stop() {
  std::lock_guard<std::mutex> lock(lifeMutex_);
  if (stopped_.exchange(true)) return;
  {
    std::lock_guard<std::mutex> schedule(scheduleMutex_);
    stopping_ = true;
  }
  workCondition_.notify_all();
  for (auto& worker : workers) worker.join();
  workers.clear();
  {
    std::lock_guard<std::mutex> schedule(scheduleMutex_);
    ready_.clear();
  }
  for (auto& slot : channels_) {
    Channel* c = slot.load(std::memory_order_acquire);
    if (!c) continue;
    std::lock_guard<std::mutex> channelLock(c->mutex);
    DropQueued(*c);
    c->decoder.reset();
    Publish(*c, nullptr);
  }
}

void MultiChannelDecoder::workerLoop() {
  LogTrace("workerLoop");
  for (;;) {
    Channel* c = nullptr;
    {
      std::unique_lock<std::mutex> lock(scheduleMutex_);
      workCondition_.wait(lock, [this] { return stopping_ || !ready_.empty(); });
      if (stopping_) return;
      c = ready_.front();
      ready_.pop_front();
    }
    DecodeOne(c);
  }
}

void MultiChannelDecoder::DecodeOne(Channel* c) {
  std::unique_ptr<ChannelDecoder> freed;
  FramePacket packet;
  {
    std::lock_guard<std::mutex> lock(c->mutex);
    if (c->queue.empty()) {  // emptied by a close since it was scheduled, or a stop's turn
      c->scheduled = false;
      if (c->closed) freed = std::move(c->decoder);
      if (freed) Publish(*c, nullptr);
    } else {
      packet = std::move(c->queue.front());
      c->queue.pop_front();
      c->bytes -= packet.size();
      queuedBytes_.fetch_sub(packet.size(), std::memory_order_relaxed);
    }
  }
  if (!packet.packet) {
    FreeContexts(std::move(freed));
    return;
  }
  if (!c->decoder) c->decoder = std::make_unique<ChannelDecoder>(c->index);
  // Where a stream takes threads, a share from before it needed them would leave it on one
  // until its next key frame: a second or more of a stream that one thread cannot keep.
  const bool choosing = c->decoder->TakesThreadsAt(packet);
  if (choosing) Publish(*c, c->decoder.get());
  ShareWorkers(SteadyNs(), choosing);
  c->decoder->Decode(packet, sink_, c->generation,
                     c->offeredThreads.load(std::memory_order_relaxed));
  Publish(*c, c->decoder.get());
  packet = FramePacket();
  bool again = false;
  {
    std::lock_guard<std::mutex> lock(c->mutex);
    again = !c->queue.empty();
    if (!again) c->scheduled = false;
    if (!again && c->closed) {
      freed = std::move(c->decoder);
      Publish(*c, nullptr);
    }
  }
  FreeContexts(std::move(freed));
  if (again) {
    // To the back of the line: every other ready channel gets its turn first. This worker
    // takes the next turn itself, so nobody needs waking.
    std::lock_guard<std::mutex> lock(scheduleMutex_);
    ready_.push_back(c);
  }
}

void MultiChannelDecoder::Publish(Channel& c, const ChannelDecoder* decoder) {
  c.costMilli.store(decoder ? decoder->CostMilli() : 0, std::memory_order_relaxed);
  c.needsThreads.store(decoder && decoder->NeedsThreads(), std::memory_order_relaxed);
  c.threads.store(decoder ? decoder->threads() : 1, std::memory_order_relaxed);
}

void MultiChannelDecoder::ShareWorkers(int64_t nowNs, bool now) {
  int64_t due = nextBusyScanNs_.load(std::memory_order_relaxed);
  if (now) {
    nextBusyScanNs_.store(nowNs + kBusyScanNs, std::memory_order_relaxed);
  } else if (nowNs < due || !nextBusyScanNs_.compare_exchange_strong(due, nowNs + kBusyScanNs,
                                                                     std::memory_order_relaxed)) {
    return;  // not yet, or another worker shares
  }
  std::lock_guard<std::mutex> sharing(shareMutex_);
  std::vector<Channel*> busy;
  std::vector<ChannelCost> costs;
  for (auto& slot : channels_) {
    Channel* c = slot.load(std::memory_order_acquire);
    if (!c) continue;
    std::lock_guard<std::mutex> lock(c->mutex);
    if (c->busy && nowNs - c->lastPacketNs > kBusyWindowNs) {
      c->busy = false;
      busyChannels_.fetch_sub(1, std::memory_order_relaxed);
    }
    if (!c->busy) continue;
    busy.push_back(c);
    costs.push_back({c->costMilli.load(std::memory_order_relaxed),
                     c->needsThreads.load(std::memory_order_relaxed),
                     c->threads.load(std::memory_order_relaxed)});
  }
  const std::vector<int> shares = ShareThreads(costs, kWorkerCount, kMaxThreadsPerChannel);
  for (size_t i = 0; i < busy.size(); ++i) {
    busy[i]->offeredThreads.store(shares[i], std::memory_order_relaxed);
  }
}

void MultiChannelDecoder::FreeContexts(std::unique_ptr<ChannelDecoder> decoder) {
  if (!decoder) return;
  decoder.reset();
  // A wall that replaces its streams for weeks would grow by their frame pools.
  ChannelDecoder::ReturnFreedMemory();
}

bool MultiChannelDecoder::FreeContextsLater(Channel& c) {
  c.closed = true;
  if (c.scheduled || !c.decoder) return false;  // its worker frees them when it lets go
  c.scheduled = true;                           // a turn of its own, with nothing to decode
  return true;
}

void MultiChannelDecoder::CloseChannel(int channel) {
  // Made when missing: a frame routed before the close must find the generation raised.
  Channel* c = GetChannel(channel);
  if (!c) return;
  bool schedule = false;
  {
    std::lock_guard<std::mutex> lock(c->mutex);
    DropQueued(*c);
    c->generation.fetch_add(1, std::memory_order_release);
    // The decoder restarts for whatever comes next, so it needs a key frame. Its contexts
    // (megabytes each) are freed by a worker, off the caller's locks.
    c->awaitingKey = true;
    schedule = FreeContextsLater(*c);
  }
  if (schedule) Schedule(c);
}

void MultiChannelDecoder::ParkChannel(int channel) {
  Channel* c = FindChannel(channel);
  if (!c) return;
  bool schedule = false;
  {
    std::lock_guard<std::mutex> lock(c->mutex);
    // What is queued still decodes; the contexts go once the queue is empty, unless a new frame
    // comes first, and the stream starts again at a key frame.
    c->awaitingKey = true;
    schedule = FreeContextsLater(*c);
  }
  if (schedule) Schedule(c);
}

uint32_t MultiChannelDecoder::Generation(int channel) const {
  const Channel* c = FindChannel(channel);
  return c ? c->generation.load(std::memory_order_acquire) : 0;
}

int MultiChannelDecoder::Threads(int channel) const {
  const Channel* c = FindChannel(channel);
  return c ? c->threads.load(std::memory_order_relaxed) : 1;
}

size_t MultiChannelDecoder::QueuedPackets(int channel) const {
  Channel* c = FindChannel(channel);
  if (!c) return 0;
  std::lock_guard<std::mutex> lock(c->mutex);
  return c->queue.size();
}

MultiChannelDecoder::Stats MultiChannelDecoder::GetStats() const {
  Stats s;
  s.queuedBytes = queuedBytes_.load(std::memory_order_relaxed);
  s.peakQueuedBytes = peakQueuedBytes_.load(std::memory_order_relaxed);
  s.droppedPackets = droppedPackets_.load(std::memory_order_relaxed);
  s.receivedFrames = receivedFrames_.load(std::memory_order_relaxed);
  s.staleFrames = staleFrames_.load(std::memory_order_relaxed);
  return s;
}
