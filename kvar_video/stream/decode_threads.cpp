#include "decode_threads.h"

#include <pthread.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

int64_t CpuNs(clockid_t clock) {
  timespec t{};
  if (clock_gettime(clock, &t) != 0) return -1;
  return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

void DecodeThreads::Attach(AVCodecContext* ctx) {
  ctx->opaque = this;
  ctx->get_buffer2 = &DecodeThreads::GetBuffer;
#if FF_API_THREAD_SAFE_CALLBACKS
  // Before FFmpeg 6 frame threads refuse a buffer callback that does not say it is thread safe;
  // from then on every callback must be.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  ctx->thread_safe_callbacks = 1;
#pragma GCC diagnostic pop
#endif
}

int DecodeThreads::GetBuffer(AVCodecContext* ctx, AVFrame* frame, int flags) {
  // Without frame threads the picture is decoded on the worker, which counts its own time.
  if (ctx->active_thread_type & FF_THREAD_FRAME) static_cast<DecodeThreads*>(ctx->opaque)->Note();
  return avcodec_default_get_buffer2(ctx, frame, flags);
}

void DecodeThreads::Note() {
  clockid_t clock;
  if (pthread_getcpuclockid(pthread_self(), &clock) != 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  for (int i = 0; i < count_; ++i) {
    if (noted_[i].clock == clock) return;
  }
  if (count_ == kMaxThreads) return;
  const int64_t now = CpuNs(clock);
  if (now >= 0) noted_[count_++] = {clock, now};
}

int64_t DecodeThreads::TakeCpuNs() {
  std::lock_guard<std::mutex> lock(mutex_);
  int64_t spent = 0;
  for (int i = 0; i < count_; ++i) {
    const int64_t now = CpuNs(noted_[i].clock);
    if (now < noted_[i].lastNs) continue;
    spent += now - noted_[i].lastNs;
    noted_[i].lastNs = now;
  }
  return spent;
}

void DecodeThreads::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  count_ = 0;
}
