#include "channel_decoder.h"

#include <malloc.h>
#include <time.h>

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "kv_log.h"
#include "parameter_sets.h"
#include "rate_limited_log.h"

namespace {

RateLimiter g_no_decoder_lines;
RateLimiter g_not_initialised_lines;
RateLimiter g_refused_lines;
RateLimiter g_oversized_lines;

int64_t ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

constexpr size_t kConversionSlackBytes = 128;

bool Oversized(int w, int h) {
  return w > ChannelDecoder::kMaxPictureSide || h > ChannelDecoder::kMaxPictureSide ||
         static_cast<int64_t>(w) * h > ChannelDecoder::kMaxPicturePixels;
}

}  // namespace

ChannelDecoder::~ChannelDecoder() {
  avcodec_free_context(&decoders_.codecCtx);
  avcodec_free_context(&hevcDecoders_.codecCtx);
  av_frame_free(&frame_);
  sws_freeContext(sws_);
  live_.fetch_sub(1);
}

AVCodecContext* ChannelDecoder::Open(DecoderSlot& slot, StreamCodec codec) {
  if (slot.valid) return slot.codecCtx;
  if (slot.failed) return nullptr;
  slot.failed = true;
  const AVCodec* decoder =
      avcodec_find_decoder(codec == StreamCodec::Hevc ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
  if (!decoder) {
    if (g_no_decoder_lines.Allow()) LogPrint("디코더를 찾을 수 없습니다.");
    return nullptr;
  }
  AVCodecContext* ctx = avcodec_alloc_context3(decoder);
  if (!ctx) return nullptr;
  // The caller gives a channel threads only while workers are left over for them.
  ctx->thread_count = threads_;
  ctx->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
  // FFmpeg then refuses a picture no camera makes before it allocates one.
  ctx->max_pixels = kMaxPicturePixels;
  decodeThreads_.Attach(ctx);
  if (avcodec_open2(ctx, decoder, nullptr) < 0) {
    avcodec_free_context(&ctx);
    return nullptr;
  }
  slot = DecoderSlot{1, ctx, decoder, false, threads_};
  LogPrintOk("initDecoder() : avcodec_open2, decoders[%d].codecCtx, ", channel_);
  return ctx;
}

void ChannelDecoder::Restart() {
  if (decoders_.codecCtx) avcodec_flush_buffers(decoders_.codecCtx);
  if (hevcDecoders_.codecCtx) avcodec_flush_buffers(hevcDecoders_.codecCtx);
  codec_ = StreamCodec::Unknown;
  arrivalCount_ = 0;
  pixels_ = 0;
  startsThreaded_ = false;
  lastArrivalNs_ = 0;
  lastSequence_ = 0;
  group_ = {};
  lastGroup_ = {};
}

void ChannelDecoder::ReturnFreedMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

void ChannelDecoder::Retune(int wanted, const FramePacket& packet, FrameSink& sink,
                            const std::atomic<uint32_t>& generation) {
  const bool shed = wanted < threads_;
  threads_ = wanted;
  for (DecoderSlot* slot : {&decoders_, &hevcDecoders_}) {
    if (!slot->valid || slot->threads == wanted) continue;
    // The pictures it still holds belong before the key frame's.
    if (avcodec_send_packet(slot->codecCtx, nullptr) >= 0) {
      ReceivePictures(slot->codecCtx, packet, sink, generation);
    }
    avcodec_free_context(&slot->codecCtx);
    *slot = DecoderSlot{};
    // What its threads spent since the last packet is the stream's, though they are gone.
    group_.cpuNs += decodeThreads_.TakeCpuNs();
    decodeThreads_.Clear();
  }
  // A stream that started threaded and proved cheap would keep the pools of its threads.
  if (shed) ReturnFreedMemory();
}

int64_t ChannelDecoder::ArrivalOf(int64_t pts, int64_t fallback) {
  for (size_t i = 0; i < arrivalCount_; ++i) {
    if (arrivals_[i].pts != pts) continue;
    const int64_t ns = arrivals_[i].ns;
    // Pictures come out in order, so what is older than this one never will.
    std::copy(arrivals_ + i + 1, arrivals_ + arrivalCount_, arrivals_);
    arrivalCount_ -= i + 1;
    return ns;
  }
  return fallback;
}

AVCodecContext* ChannelDecoder::Send(const FramePacket& packet) {
  // Once the parameter sets have named the codec, only its context sees the stream: the H.264
  // decoder takes H.265 bytes without complaint and without a picture.
  if (codec_ != StreamCodec::Unknown) {
    AVCodecContext* ctx =
        codec_ == StreamCodec::Hevc ? Open(hevcDecoders_, codec_) : Open(decoders_, codec_);
    return ctx && avcodec_send_packet(ctx, packet.packet) >= 0 ? ctx : nullptr;
  }
  AVCodecContext* h264 = Open(decoders_, StreamCodec::H264);
  if (h264 && avcodec_send_packet(h264, packet.packet) >= 0) return h264;
  AVCodecContext* hevc = Open(hevcDecoders_, StreamCodec::Hevc);
  if (hevc && avcodec_send_packet(hevc, packet.packet) >= 0) return hevc;
  return nullptr;
}

StreamCodec ChannelDecoder::Inspect(const FramePacket& packet) {
  if (packet.generation != generation_) {
    generation_ = packet.generation;
    Restart();
  }
  const StreamCodec sniffed = SniffCodec(packet.data(), packet.size());
  if (sniffed != StreamCodec::Unknown && packet.key && pixels_ == 0) {
    pixels_ = AnnouncedPixels(sniffed, packet.data(), packet.size());
    const int64_t bytes = static_cast<int64_t>(packet.size());
    // pixels / kStartThreadedPixels + bytes / kStartThreadedKeyBytes >= 1, without division.
    startsThreaded_ = pixels_ >= kMinThreadedPixels &&
                      pixels_ * kStartThreadedKeyBytes + bytes * kStartThreadedPixels >=
                          kStartThreadedPixels * kStartThreadedKeyBytes;
  }
  return sniffed;
}

bool ChannelDecoder::TakesThreadsAt(const FramePacket& packet) {
  if (!packet.packet || !packet.key) return false;
  return Inspect(packet) != StreamCodec::Unknown && NeedsThreads();
}

void ChannelDecoder::Decode(FramePacket& packet, FrameSink& sink,
                            const std::atomic<uint32_t>& generation, int threads) {
  if (!packet.packet) return;
  const StreamCodec sniffed = Inspect(packet);
  if (sniffed != StreamCodec::Unknown) codec_ = sniffed;

  if (packet.key && group_.intervalNs > 0) {
    lastGroup_ = group_;
    group_ = {};
  }
  if (lastArrivalNs_) {
    // Packets dropped in between cost nothing: the wait is shared out over them too.
    const int64_t spanned = std::max<int64_t>(1, packet.sequence - lastSequence_);
    group_.intervalNs += (packet.arrivalNs - lastArrivalNs_) / spanned;
  }
  lastArrivalNs_ = packet.arrivalNs;
  lastSequence_ = packet.sequence;
  // CPU time, not the worker's wait: a frame thread's work on this packet is counted when it is
  // done, and a core shared with other work does not make the stream look heavier.
  const int64_t started = ThreadCpuNs();
  if (sniffed != StreamCodec::Unknown && packet.key) {
    const int wanted = WantedThreads(threads);
    if (wanted != threads_) Retune(wanted, packet, sink, generation);
  }
  DecodeAndStore(packet, sink, generation);
  group_.cpuNs += ThreadCpuNs() - started + decodeThreads_.TakeCpuNs();
}

int ChannelDecoder::CostMilli() const {
  const CostSums& sums = lastGroup_.intervalNs > 0 ? lastGroup_ : group_;
  if (sums.intervalNs <= 0) return startsThreaded_ ? kPresumedCostMilli : 0;
  return static_cast<int>(std::min<int64_t>(sums.cpuNs * 1000 / sums.intervalNs, 1'000'000));
}

bool ChannelDecoder::NeedsThreads() const {
  if (pixels_ < kMinThreadedPixels) return false;
  if (!Measured()) return startsThreaded_;
  return CostMilli() > (threads_ > 1 ? kKeepThreadsCostMilli : kTakeThreadsCostMilli);
}

int ChannelDecoder::WantedThreads(int offered) const {
  // Frame threads hold a stream's pictures back, a cost a light stream need not pay.
  return NeedsThreads() ? std::max(1, offered) : 1;
}

void ChannelDecoder::DecodeAndStore(FramePacket& packet, FrameSink& sink,
                                    const std::atomic<uint32_t>& generation) {
  const bool vnc = packet.source == FrameSource_VideoNetClient;
  if (!decoders_.valid && codec_ != StreamCodec::Hevc && !Open(decoders_, StreamCodec::H264)) {
    if (vnc && g_not_initialised_lines.Allow()) LogPrint("디코더가 초기화되지 않았거나 잘못됨");
    return;
  }
  AVCodecContext* ctx = Send(packet);
  if (!ctx) {
    if (vnc && g_refused_lines.Allow()) LogPrint("error");
    return;
  }
  if (arrivalCount_ == kArrivals) ArrivalOf(arrivals_[0].pts, 0);  // drops the oldest
  arrivals_[arrivalCount_++] = {packet.packet->pts, packet.arrivalNs};
  ReceivePictures(ctx, packet, sink, generation);
}

void ChannelDecoder::ReceivePictures(AVCodecContext* ctx, const FramePacket& packet,
                                     FrameSink& sink, const std::atomic<uint32_t>& generation) {
  if (!frame_) frame_ = av_frame_alloc();
  if (!frame_) return;
  const int sourceType =
      packet.source == FrameSource_VideoNetClient ? SlotSource_VideoNetClient : SlotSource_P2P;
  while (avcodec_receive_frame(ctx, frame_) == 0) {
    // The picture's own size and format: a stream may change them mid-way, and the context
    // reports the new values before every picture of the old size has come out.
    const int w = frame_->width;
    const int h = frame_->height;
    const AVPixelFormat format = static_cast<AVPixelFormat>(frame_->format);
    if (Oversized(w, h)) {
      if (g_oversized_lines.Allow()) {
        LogPrint("channel %d : a %d x %d picture is larger than any camera makes, dropped",
                 channel_, w, h);
      }
      av_frame_unref(frame_);
      continue;
    }
    pixels_ = static_cast<int64_t>(w) * h;
    const StoreGuard guard(generation, packet.generation, ArrivalOf(frame_->pts, packet.arrivalNs));
    if (w > 0 && h > 0 && format != AV_PIX_FMT_NONE) {
      const PictureSize size = Convert(w, h, format, ConvertedSize(w, h, sink.DrawnSize(channel_)));
      if (size.cols > 0)
        sink.StoreFrame(channel_, size.rows, size.cols, picture_, sourceType, guard);
    }
    av_frame_unref(frame_);
  }
}

PictureSize ChannelDecoder::ConvertedSize(int cols, int rows, PictureSize drawn) {
  if (drawn.cols <= 0 || drawn.rows <= 0) return {cols, rows};
  // Each side on its own: the wall stretches a picture over its view, and a larger picture
  // than the decoded one would only be a blurred copy of it.
  PictureSize to{std::min(cols, drawn.cols), std::min(rows, drawn.rows)};
  // swscale writes packed pixels two at a time: to an odd width it scales four times slower,
  // for a column the wall's stretch makes up.
  if ((to.cols != cols || to.rows != rows) && to.cols > 1) to.cols &= ~1;
  return to;
}

PictureSize ChannelDecoder::Convert(int w, int h, AVPixelFormat format, PictureSize to) {
  const bool reduced = to.cols != w || to.rows != h;
  // Every source pixel counts towards the one it falls in, so fine detail averages out instead
  // of aliasing; at the decoded size only the colours are converted.
  sws_ = sws_getCachedContext(sws_, w, h, format, to.cols, to.rows, kPicturePixelFormat,
                              reduced ? SWS_AREA : SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!sws_ && reduced) return Convert(w, h, format, {w, h});
  if (!sws_) return {};
  const size_t bytes = PictureBytes(to.rows, to.cols);
  // swscale's colour conversion without scaling writes whole blocks of pixels: up to 56 bytes
  // past the last row at widths that are no multiple of its block, and a slot's buffer may end
  // where its mapping does.
  const size_t wanted = bytes + kConversionSlackBytes;
  if (picture_.capacity() < wanted || picture_.capacity() / 2 > wanted) {
    // A buffer twice the picture's size gives the rest back, for pictures follow the sizes
    // their views are drawn at: a view made small must not keep the memory of a large one.
    PictureBuffer fitted;
    fitted.reserve(wanted);
    picture_.swap(fitted);
  }
  picture_.resize(bytes);
  uint8_t* dst[4] = {picture_.data(), nullptr, nullptr, nullptr};
  int dstStride[4] = {to.cols * kPictureBytesPerPixel, 0, 0, 0};
  sws_scale(sws_, frame_->data, frame_->linesize, 0, h, dst, dstStride);
  return to;
}
