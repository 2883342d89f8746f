// The FFmpeg state of one channel: its H.264 and H.265 decoder contexts (each opened on first
// need), the codec chosen from the stream's parameter sets, a reusable picture, a cached
// conversion context and the BGR buffer handed to the sink. Only the worker that holds the
// channel touches it.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "frame_packet.h"
#include "frame_sink.h"
#include "nal_sniff.h"

struct AVCodec;
struct AVCodecContext;
struct AVFrame;
struct SwsContext;

struct DecoderSlot {
  int32_t valid = 0;
  AVCodecContext* codecCtx = nullptr;
  const AVCodec* codec = nullptr;
  bool failed = false;  // opening failed once; not tried again
};

class ChannelDecoder {
 public:
  explicit ChannelDecoder(int channel) : channel_(channel) { live_.fetch_add(1); }
  ~ChannelDecoder();
  ChannelDecoder(const ChannelDecoder&) = delete;
  ChannelDecoder& operator=(const ChannelDecoder&) = delete;

  // Decodes one packet and stores every picture it yields. generation is the channel's current
  // close count; a packet queued before a close restarts the decoder state for the next stream.
  void Decode(FramePacket& packet, FrameSink& sink, const std::atomic<uint32_t>& generation);

  StreamCodec codec() const { return codec_; }
  // Decoders that exist now, over all channels (each holds its contexts, megabytes of them).
  static int LiveCount() { return live_.load(); }

 private:
  static inline std::atomic<int> live_{0};

  AVCodecContext* Open(DecoderSlot& slot, StreamCodec codec);
  // Sends the packet to a context; the context that took it, or null.
  AVCodecContext* Send(const FramePacket& packet);
  void ReceivePictures(AVCodecContext* ctx, const FramePacket& packet, FrameSink& sink,
                       const std::atomic<uint32_t>& generation);
  void Restart();

  const int channel_;
  DecoderSlot decoders_;      // H.264
  DecoderSlot hevcDecoders_;  // H.265
  StreamCodec codec_ = StreamCodec::Unknown;
  uint32_t generation_ = 0;
  AVFrame* frame_ = nullptr;
  SwsContext* sws_ = nullptr;
  PictureBuffer bgr_;
};
