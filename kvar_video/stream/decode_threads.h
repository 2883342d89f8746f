// The libavcodec frame threads of one channel's decoder contexts, and the CPU time they spend,
// so that the channel's decode cost is measured with threads as without. A thread is noted by
// the contexts' buffer callback, which frame threading runs on the thread that decodes the
// picture; the channel's worker takes the time spent since its last look after each packet.
// One mutex guards the list; it is held for a few clock reads, never while decoding.
#pragma once

#include <time.h>

#include <cstdint>
#include <mutex>

struct AVCodecContext;
struct AVFrame;

class DecodeThreads {
 public:
  // Makes ctx note its frame threads here (through its opaque pointer and buffer callback).
  void Attach(AVCodecContext* ctx);
  // CPU nanoseconds the noted threads spent since the last call or since they were noted.
  int64_t TakeCpuNs();
  // Forgets every thread: call it once a context is freed, since its threads are gone and
  // their ids may be reused. Threads of a context still open are noted again.
  void Clear();

 private:
  static int GetBuffer(AVCodecContext* ctx, AVFrame* frame, int flags);
  void Note();

  // Frame threads of both contexts of a channel, with room to spare.
  static constexpr int kMaxThreads = 16;
  struct Noted {
    clockid_t clock;
    int64_t lastNs;
  };
  std::mutex mutex_;
  Noted noted_[kMaxThreads];  // guarded by mutex_, as is count_
  int count_ = 0;
};
