// Decodes the frames of up to 2000 channels on eight worker threads. A push copies the frame
// into its channel's bounded queue and returns. Ready channels are served round robin, one
// packet per turn; a channel is held by one worker at a time, so its packets decode in arrival
// order on contexts no other thread touches, and no lock is held while decoding.
//
// The workers are shared by cost: each channel's decoder measures what its decoding costs (CPU
// time over every thread it uses, against its packets' pace), and a few times a second, and
// before every key frame at which a stream would take threads, a worker shares the workers out
// among the busy channels (a packet within the last second) by those costs (ShareThreads): a
// stream that one thread cannot keep in real time with room to spare gets libavcodec threads of
// its own, as far as the cores the other channels leave allow, and the others decode on one.
// Pushes count a channel busy at once; the sharing worker, under shareMutex_, counts the idle
// ones out, taking channel mutexes one at a time, and hands out the shares. Lock order:
// shareMutex_ before a channel's mutex; neither is held while decoding.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "VideoNetClient.h"
#include "ZWP2PVNClient.h"
#include "frame_packet.h"
#include "frame_sink.h"

class ChannelDecoder;

class MultiChannelDecoder {
 public:
  static constexpr int kChannelCount = kChannelSlotCount;
  static constexpr int kWorkerCount = 8;
  // The most libavcodec threads a channel's contexts get: three already decode a 4K H.265 or a
  // 96 Mbit/s 1080p H.264 stream about twice as fast as it arrives, and each frame thread
  // delays the pictures by one more frame and holds pictures of its own.
  static constexpr int kMaxThreadsPerChannel = 3;
  // A frame larger than this is refused: the key frame of a 4K stream at 80 Mbit/s is over
  // 4 MiB, and no recorder stream comes near four times that.
  static constexpr size_t kMaxPayloadBytes = 16u << 20;
  // About two seconds of a 1080p stream at 25 to 50 frames a second, and of a 4K stream at
  // 100 Mbit/s with its key frames of several megabytes.
  static constexpr size_t kMaxQueuedPackets = 100;
  static constexpr size_t kMaxQueuedBytes = 32u << 20;

  struct Stats {
    size_t queuedBytes = 0;      // payload bytes queued now, over all channels
    size_t peakQueuedBytes = 0;  // the most that was ever queued at once
    int64_t droppedPackets = 0;  // dropped on overflow, up to a key frame
    int64_t receivedFrames = 0;  // frames handed to pushFrame or pushFrame_p2p
    int64_t staleFrames = 0;     // frames of a stream whose slot was released since its lookup
  };

  // Building it appends "MultiChannelDecoder" to the decoder log.
  explicit MultiChannelDecoder(FrameSink& sink);
  ~MultiChannelDecoder();
  MultiChannelDecoder(const MultiChannelDecoder&) = delete;
  MultiChannelDecoder& operator=(const MultiChannelDecoder&) = delete;

  void pushFrame(int channel, const VideoNetFrameInfo& frame);
  void pushFrame_p2p(int channel, const P2PFrameInfo& frame);
  // The same for a frame routed while the channel's generation was `generation`: dropped when
  // the channel has been closed since, so a stream whose slot went to another never reaches it.
  void pushFrame(int channel, const VideoNetFrameInfo& frame, uint32_t generation);
  void pushFrame_p2p(int channel, const P2PFrameInfo& frame, uint32_t generation);

  // Starts the eight workers at the first call; later calls only log. Frames queued before it
  // wait in their queues.
  void StartDecoder();
  // Stops the workers (they finish the packet in hand), joins them and frees every channel's
  // queue and contexts. Pushes and starts after it do nothing.
  void Stop();

  // Drops the channel's queued packets and ignores every picture of a packet queued before this
  // call, so a closed view cannot come back with a stale picture. Its contexts are freed.
  void CloseChannel(int channel);
  // The channel's stream was stopped: its contexts are freed once the packets already queued
  // are decoded, and it starts again at its next key frame.
  void ParkChannel(int channel);
  // How often the channel has been closed (0 for a channel that never saw a frame or a close).
  uint32_t Generation(int channel) const;

  size_t QueuedPackets(int channel) const;
  // Channels that had a packet within about the last second.
  int BusyChannels() const { return busyChannels_.load(std::memory_order_relaxed); }
  // The libavcodec threads the channel's contexts decode with now; 1 without contexts.
  int Threads(int channel) const;
  Stats GetStats() const;

 private:
  struct Channel;
  static constexpr int64_t kAnyGeneration = -1;

  // A frame for a known channel with a payload of a sensible size; else a line and false.
  bool Admit(int channel, const void* data, uint32_t length);
  Channel* GetChannel(int channel);
  Channel* FindChannel(int channel) const;
  // expected: the generation the frame was routed under, or kAnyGeneration.
  void Push(int channel, FramePacket&& packet, int64_t expected);
  void Schedule(Channel* channel);
  void workerLoop();
  void DecodeOne(Channel* channel);
  void DropQueued(Channel& channel);
  // Counts out the channels idle for longer than the busy window and shares the workers among
  // the others by their costs: at most every kBusyScanNs, or now when `now` is set.
  void ShareWorkers(int64_t nowNs, bool now = false);
  // What the holding worker's decoder measured, for the sharing; the decoder's figures, or those
  // of a channel without one.
  static void Publish(Channel& channel, const ChannelDecoder* decoder);

  static constexpr int64_t kBusyWindowNs = 1'000'000'000;
  static constexpr int64_t kBusyScanNs = 250'000'000;
  // Marks a closed or stopped channel's contexts to be freed; true when the caller must give
  // the channel a turn for it (no worker holds it). Under the channel's mutex.
  static bool FreeContextsLater(Channel& channel);
  // Frees a channel's contexts off every lock and returns the memory to the system.
  static void FreeContexts(std::unique_ptr<ChannelDecoder> decoder);

  FrameSink& sink_;
  std::atomic<Channel*> channels_[kChannelCount];

  std::mutex scheduleMutex_;
  std::condition_variable workCondition_;
  std::deque<Channel*> ready_;  // channels with packets that no worker holds, oldest first
  bool stopping_ = false;

  std::mutex shareMutex_;  // one sharing at a time
  std::mutex lifeMutex_;   // start and stop
  std::atomic<bool> stopped_{false};
  std::vector<std::thread> workers;

  std::atomic<size_t> queuedBytes_{0};
  std::atomic<size_t> peakQueuedBytes_{0};
  std::atomic<int64_t> droppedPackets_{0};
  std::atomic<int64_t> receivedFrames_{0};
  std::atomic<int> busyChannels_{0};        // channels whose busy flag is set
  std::atomic<int64_t> nextBusyScanNs_{0};  // steady clock
  std::atomic<int64_t> staleFrames_{0};
};
