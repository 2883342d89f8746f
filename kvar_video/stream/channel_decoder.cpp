#include "channel_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "kv_log.h"
#include "rate_limited_log.h"

namespace {

RateLimiter g_no_decoder_lines;
RateLimiter g_not_initialised_lines;
RateLimiter g_refused_lines;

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
  // Eight workers already decode eight channels side by side; more threads per channel would
  // only compete with them.
  ctx->thread_count = 1;
  if (avcodec_open2(ctx, decoder, nullptr) < 0) {
    avcodec_free_context(&ctx);
    return nullptr;
  }
  slot = DecoderSlot{1, ctx, decoder, false};
  LogPrintOk("initDecoder() : avcodec_open2, decoders[%d].codecCtx, ", channel_);
  return ctx;
}

void ChannelDecoder::Restart() {
  if (decoders_.codecCtx) avcodec_flush_buffers(decoders_.codecCtx);
  if (hevcDecoders_.codecCtx) avcodec_flush_buffers(hevcDecoders_.codecCtx);
  codec_ = StreamCodec::Unknown;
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

void ChannelDecoder::Decode(FramePacket& packet, FrameSink& sink,
                            const std::atomic<uint32_t>& generation) {
  if (!packet.packet) return;
  if (packet.generation != generation_) {
    generation_ = packet.generation;
    Restart();
  }
  const StreamCodec sniffed = SniffCodec(packet.data(), packet.size());
  if (sniffed != StreamCodec::Unknown) codec_ = sniffed;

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
  ReceivePictures(ctx, packet, sink, generation);
}

void ChannelDecoder::ReceivePictures(AVCodecContext* ctx, const FramePacket& packet,
                                     FrameSink& sink, const std::atomic<uint32_t>& generation) {
  if (!frame_) frame_ = av_frame_alloc();
  if (!frame_) return;
  const int sourceType =
      packet.source == FrameSource_VideoNetClient ? SlotSource_VideoNetClient : SlotSource_P2P;
  const StoreGuard guard(generation, packet.generation, packet.arrivalNs);
  while (avcodec_receive_frame(ctx, frame_) == 0) {
    // The picture's own size and format: a stream may change them mid-way, and the context
    // reports the new values before every picture of the old size has come out.
    const int w = frame_->width;
    const int h = frame_->height;
    const AVPixelFormat format = static_cast<AVPixelFormat>(frame_->format);
    if (w > 0 && h > 0 && format != AV_PIX_FMT_NONE) {
      sws_ = sws_getCachedContext(sws_, w, h, format, w, h, kPicturePixelFormat, SWS_BILINEAR,
                                  nullptr, nullptr, nullptr);
      if (sws_) {
        picture_.resize(PictureBytes(h, w));
        uint8_t* dst[4] = {picture_.data(), nullptr, nullptr, nullptr};
        int dstStride[4] = {w * kPictureBytesPerPixel, 0, 0, 0};
        sws_scale(sws_, frame_->data, frame_->linesize, 0, h, dst, dstStride);
        sink.StoreFrame(channel_, h, w, picture_, sourceType, guard);
      }
    }
    av_frame_unref(frame_);
  }
}
