// The FFmpeg state of one channel: its H.264 and H.265 decoder contexts (each opened on first
// need), the codec chosen from the stream's parameter sets, a reusable picture, a cached
// conversion context (to the size the sink says the channel is drawn at) and the picture buffer
// handed to the sink. Only the worker that holds the channel touches it.
//
// A context may decode with libavcodec's own frame and slice threads. A frame-threaded context
// gives each picture out threads - 1 packets later and holds a picture set per thread, so only
// a stream that needs them takes the threads it is offered: pictures of at least 1280 x 720
// whose decoding costs more than half a core (kTakeThreadsCostMilli), kept while it costs more
// than kKeepThreadsCostMilli. A stream whose first key frame (its parameter sets give the size)
// is as large as one that one thread may not keep in real time takes them from that key frame
// and sheds them at a later one once its cost proves it cheap. The cost is the CPU time of
// every thread that decodes and stores the channel's pictures against the time between their
// packets, over the last whole group of pictures (from one key frame to the next, whose key
// frame costs the most), measured with threads as without; the time a packet waited behind
// packets its queue dropped counts only as one packet's share. The thread count changes only at
// a key frame that carries parameter sets: there the old context is drained into the sink and a
// new one opened, and no picture is lost.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "decode_threads.h"
#include "frame_packet.h"
#include "frame_sink.h"
#include "nal_sniff.h"
#include "thread_share.h"

struct AVCodec;
struct AVCodecContext;
struct AVFrame;
struct SwsContext;

struct DecoderSlot {
  int32_t valid = 0;
  AVCodecContext* codecCtx = nullptr;
  const AVCodec* codec = nullptr;
  bool failed = false;  // opening failed once; not tried again
  int threads = 1;      // libavcodec threads the context was opened with
};

class ChannelDecoder {
 public:
  explicit ChannelDecoder(int channel) : channel_(channel) { live_.fetch_add(1); }
  ~ChannelDecoder();
  ChannelDecoder(const ChannelDecoder&) = delete;
  ChannelDecoder& operator=(const ChannelDecoder&) = delete;

  // Decodes one packet and stores every picture it yields. generation is the channel's current
  // close count; a packet queued before a close restarts the decoder state for the next stream.
  // threads is what the channel is offered now; it takes them while it needs them (see above).
  void Decode(FramePacket& packet, FrameSink& sink, const std::atomic<uint32_t>& generation,
              int threads = 1);
  // Looks at the packet due next, before it is decoded: true when it is a key frame with
  // parameter sets at which the stream would take threads, so what it is offered for it should
  // be shared out afresh. Learns the size of the stream's pictures there before the first one.
  bool TakesThreadsAt(const FramePacket& packet);

  // Larger than any camera makes: such a picture is dropped before a buffer is sized for it.
  static constexpr int kMaxPictureSide = 8192;
  static constexpr int64_t kMaxPicturePixels = int64_t{8192} * 4320;
  // Below this many pixels one core decodes any camera stream faster than it arrives, so frame
  // threads would only delay its pictures (lots of cameras' second streams).
  static constexpr int64_t kMinThreadedPixels = int64_t{1280} * 720;
  // A key frame's decoding grows with its pixels and with its bytes: a 4K picture, or a 1080p
  // one whose key frame carries three quarters of a megabyte (a stream of tens of Mbit/s), is
  // about what one core decodes 25 times a second. A stream whose first key frame comes to that,
  // pixels over kStartThreadedPixels plus bytes over kStartThreadedKeyBytes, takes threads from
  // it, before its cost is known, and counts as costing kPresumedCostMilli until it has been
  // measured: as much as three threads carry, what a stream that one thread cannot keep may need.
  static constexpr int64_t kStartThreadedPixels = int64_t{3840} * 2160;
  static constexpr int64_t kStartThreadedKeyBytes = int64_t{1} << 20;
  static constexpr int kPresumedCostMilli = 3 * kTakeThreadsCostMilli;

  StreamCodec codec() const { return codec_; }
  // The libavcodec threads its contexts are opened with now.
  int threads() const { return threads_; }
  // Thousandths of a core its decoding takes at its packets' pace, over the last whole group of
  // pictures or, before one has ended, over the first; before two packets, kPresumedCostMilli
  // for a stream that starts threaded and else 0.
  int CostMilli() const;
  // Whether it takes threads when offered them at its next key frame.
  bool NeedsThreads() const;
  // Decoders that exist now, over all channels (each holds its contexts, megabytes of them).
  static int LiveCount() { return live_.load(); }
  // Hands the memory of freed contexts back to the system: their frame pools are megabytes that
  // glibc keeps in its arenas, those of a context's frame threads too, once they are freed.
  static void ReturnFreedMemory();

 private:
  static inline std::atomic<int> live_{0};

  AVCodecContext* Open(DecoderSlot& slot, StreamCodec codec);
  // At a key frame with parameter sets: reopens every context whose thread count is not wanted.
  void Retune(int wanted, const FramePacket& packet, FrameSink& sink,
              const std::atomic<uint32_t>& generation);
  // When the SDK handed over the packet a picture came from: frame threads give pictures out
  // packets later. The packet in hand when the picture is not found.
  int64_t ArrivalOf(int64_t pts, int64_t fallback);
  // Sends the packet to a context; the context that took it, or null.
  AVCodecContext* Send(const FramePacket& packet);
  void ReceivePictures(AVCodecContext* ctx, const FramePacket& packet, FrameSink& sink,
                       const std::atomic<uint32_t>& generation);
  // The size a decoded picture of cols x rows is converted to when its view is drawn at drawn
  // (0 x 0: not known): never larger than decoded on either side, and of an even width when
  // reduced.
  static PictureSize ConvertedSize(int cols, int rows, PictureSize drawn);
  // Converts frame_ into picture_ at size to (the decoded size when no conversion context
  // reduces to it); the size converted to, 0 x 0 when none could be.
  PictureSize Convert(int w, int h, AVPixelFormat format, PictureSize to);
  void Restart();
  void DecodeAndStore(FramePacket& packet, FrameSink& sink,
                      const std::atomic<uint32_t>& generation);
  // Restarts for a packet of a new stream; the codec its parameter sets name, if any, whose
  // pictures' size it learns when no picture has shown it yet.
  StreamCodec Inspect(const FramePacket& packet);
  bool Measured() const { return group_.intervalNs > 0 || lastGroup_.intervalNs > 0; }
  // What a key frame's contexts should decode with when the caller offers that many threads.
  int WantedThreads(int offered) const;

  struct Arrival {
    int64_t pts;
    int64_t ns;
  };
  static constexpr size_t kArrivals = 16;  // more packets than a context ever holds back

  const int channel_;
  int threads_ = 1;  // the count contexts are opened with
  // Of the last picture or, before the first, as the parameter sets announce; 0 when unknown.
  int64_t pixels_ = 0;
  bool startsThreaded_ = false;  // by its first key frame, until its cost is measured
  // A group of pictures' CPU time of decode and store, over the worker and the contexts' frame
  // threads, and the time between its packets' arrivals.
  struct CostSums {
    int64_t cpuNs = 0;
    int64_t intervalNs = 0;
  };
  int64_t lastArrivalNs_ = 0;
  int64_t lastSequence_ = 0;
  CostSums group_;      // since the last key frame
  CostSums lastGroup_;  // the whole group before it; empty until one has ended
  Arrival arrivals_[kArrivals] = {};
  size_t arrivalCount_ = 0;   // entries in use, oldest first
  DecoderSlot decoders_;      // H.264
  DecoderSlot hevcDecoders_;  // H.265
  StreamCodec codec_ = StreamCodec::Unknown;
  uint32_t generation_ = 0;
  AVFrame* frame_ = nullptr;
  SwsContext* sws_ = nullptr;
  PictureBuffer picture_;  // in the picture layout
  DecodeThreads decodeThreads_;
};
