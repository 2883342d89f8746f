/*
 * Paints and encodes two seconds of pictures for one LoopKey with libx264 or libx265 through
 * libavcodec. encodeLoop opens the encoder, then for each picture calls paint, sends it and lets
 * drain collect the finished packets, and at the end flushes the encoder. The result counts only
 * if it has exactly one packet per picture and begins with a key frame, because streams replay it
 * from frame 0 in a circle.
 */
#include "picture_loop.h"

#include <algorithm>

#include "sdk_sim_control.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
}

namespace sdksim {
namespace {

// The position in this table is the colour number in LoopKey, and channels 16 apart share a
// colour.
constexpr uint8_t kPalette[kPaletteSize][3] = {
    {220, 40, 40},  {40, 200, 60},   {40, 70, 220},   {230, 220, 50},
    {210, 50, 210}, {50, 210, 210},  {240, 140, 30},  {120, 50, 170},
    {130, 130, 20}, {20, 120, 120},  {120, 20, 20},   {20, 90, 20},
    {20, 20, 110},  {240, 160, 200}, {160, 160, 160}, {70, 70, 70},
};

struct Yuv {
  uint8_t y, u, v;
};

// BT.601 limited range, what decoders assume for a stream that signals nothing else.
Yuv toYuv(const uint8_t rgb[3]) {
  double r = rgb[0], g = rgb[1], b = rgb[2];
  // Adding 0.5 before the cast rounds to nearest, and the clamp keeps the value within a byte. The
  // first palette colour, 220, 40, 40, gives y 96.62, u 101.36 and v 207.02, stored as 97, 101 and
  // 207.
  auto clamp = [](double x) { return static_cast<uint8_t>(std::clamp(x + 0.5, 0.0, 255.0)); };
  return {clamp(16 + 0.257 * r + 0.504 * g + 0.098 * b),
          clamp(128 - 0.148 * r - 0.291 * g + 0.439 * b),
          clamp(128 + 0.439 * r - 0.368 * g - 0.071 * b)};
}

struct ContextDeleter {
  // The library's free functions take the address of a pointer and set it to null; here that is
  // only the local copy.
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// Top three quarters the channel colour; in the bottom quarter a white bar at bar_x.
void paint(AVFrame* frame, const Yuv& colour, int bar_x, int bar_width) {
  const int w = frame->width, h = frame->height;
  // Rounded down to an even row so that the bar starts at the same height in the half-size colour
  // planes: for 18 rows, 13 becomes 12, and row 6 in u and v.
  const int bar_top = (h * 3 / 4) & ~1;
  for (int y = 0; y < h; ++y) {
    // Rows are linesize bytes apart, which can be more than the width because of alignment
    // padding.
    uint8_t* row = frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0];
    std::fill(row, row + w, colour.y);
    if (y >= bar_top) std::fill(row + bar_x, row + std::min(w, bar_x + bar_width), uint8_t{235});
  }
  for (int y = 0; y < h / 2; ++y) {
    uint8_t* u = frame->data[1] + static_cast<ptrdiff_t>(y) * frame->linesize[1];
    uint8_t* v = frame->data[2] + static_cast<ptrdiff_t>(y) * frame->linesize[2];
    std::fill(u, u + w / 2, colour.u);
    std::fill(v, v + w / 2, colour.v);
    // White is luma 235 with neutral chroma 128, so the channel colour must be overwritten in u
    // and v as well.
    if (y >= bar_top / 2) {
      int x0 = bar_x / 2, x1 = std::min(w / 2, (bar_x + bar_width) / 2);
      std::fill(u + x0, u + x1, uint8_t{128});
      std::fill(v + x0, v + x1, uint8_t{128});
    }
  }
}

bool drain(AVCodecContext* ctx, AVPacket* packet, EncodedLoop& loop) {
  for (;;) {
    int rc = avcodec_receive_packet(ctx, packet);
    // EAGAIN means the encoder wants another picture first, and EOF that a flushed encoder is
    // empty; both end this round normally.
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
    if (rc < 0) return false;
    EncodedFrame f;
    // The bytes are copied because the packet's buffer is given up below and the packet is reused.
    f.data.assign(packet->data, packet->data + packet->size);
    f.key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
    loop.frames.push_back(std::move(f));
    av_packet_unref(packet);
  }
}

}  // namespace

void channelColour(int channel, uint8_t rgb[3]) {
  const uint8_t* c = kPalette[paletteIndex(channel)];
  rgb[0] = c[0];
  rgb[1] = c[1];
  rgb[2] = c[2];
}

std::shared_ptr<const EncodedLoop> encodeLoop(const LoopKey& key, std::string* error) {
  const bool hevc = key.codec == SDK_SIM_CODEC_H265;
  const char* name = hevc ? "libx265" : "libx264";
  const AVCodec* codec = avcodec_find_encoder_by_name(name);
  if (!codec) {
    *error = std::string("encoder ") + name + " not found";
    return nullptr;
  }
  std::unique_ptr<AVCodecContext, ContextDeleter> ctx(avcodec_alloc_context3(codec));
  ctx->width = key.width;
  ctx->height = key.height;
  ctx->time_base = AVRational{1, key.fps};
  ctx->framerate = AVRational{key.fps, 1};
  ctx->pix_fmt = AV_PIX_FMT_YUV420P;
  ctx->gop_size = key.fps;
  // Without B-frames, packets come out in display order, so the index in loop.frames is also the
  // picture number.
  ctx->max_b_frames = 0;
  ctx->thread_count = 0;
  // No global header: the parameter sets travel in band, before every key frame.
  const std::string gop = "keyint=" + std::to_string(key.fps) +
                          ":min-keyint=" + std::to_string(key.fps) + ":scenecut=0:repeat-headers=1";
  AVDictionary* options = nullptr;
  av_dict_set(&options, "preset", "ultrafast", 0);
  av_dict_set(&options, "tune", "zerolatency", 0);
  // Equal keyint and min-keyint with scene-cut detection off put key frames at every fps-th
  // picture exactly. Repeated headers let a decoder start at any of them.
  if (hevc)
    av_dict_set(&options, "x265-params", (gop + ":log-level=error").c_str(), 0);
  else
    av_dict_set(&options, "x264-params", (gop + ":log=-1").c_str(), 0);
  int rc = avcodec_open2(ctx.get(), codec, &options);
  // avcodec_open2 leaves the options it did not use in the dictionary, so it has to be freed on
  // success and failure alike.
  av_dict_free(&options);
  if (rc < 0) {
    *error = std::string("cannot open encoder ") + name;
    return nullptr;
  }

  std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = key.width;
  frame->height = key.height;
  std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
  if (av_frame_get_buffer(frame.get(), 0) < 0) {
    *error = "out of memory";
    return nullptr;
  }

  auto loop = std::make_shared<EncodedLoop>();
  loop->key = key;
  const int count = 2 * key.fps;
  // At least 2 and even, to cover whole chroma samples: 640 wide gives 40, while 16 wide would
  // give 0 without the minimum.
  const int bar_width = std::max(2, (key.width / 16) & ~1);
  uint8_t rgb[3];
  channelColour(key.colour, rgb);
  const Yuv colour = toYuv(rgb);
  for (int i = 0; i < count; ++i) {
    // The encoder may still hold a reference to the buffer of the last picture; this makes a
    // private copy in that case, so that painting does not alter it.
    if (av_frame_make_writable(frame.get()) < 0) {
      *error = "out of memory";
      return nullptr;
    }
    // The bar travels from the left edge to the right edge over the loop. At width 640 and 25
    // frames per second there are 50 pictures: picture 7 gives 600 * 7 / 49 = 85, made even as 84,
    // and picture 49 gives 600. With the smallest rate, 1, count is 2 and the divisor is still 1.
    const int bar_x =
        static_cast<int>(static_cast<int64_t>(key.width - bar_width) * i / (count - 1)) & ~1;
    paint(frame.get(), colour, bar_x, bar_width);
    frame->pts = i;
    if (avcodec_send_frame(ctx.get(), frame.get()) < 0 || !drain(ctx.get(), packet.get(), *loop)) {
      *error = std::string("encoding failed in ") + name;
      return nullptr;
    }
  }
  // The null frame tells the encoder that no more input comes, so drain then receives what is left
  // up to EOF.
  if (avcodec_send_frame(ctx.get(), nullptr) < 0 || !drain(ctx.get(), packet.get(), *loop) ||
      static_cast<int>(loop->frames.size()) != count || !loop->frames.front().key) {
    *error = std::string("incomplete loop from ") + name;
    return nullptr;
  }
  return loop;
}

}  // namespace sdksim
