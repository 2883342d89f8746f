// Decodes captured payloads with libavcodec directly, independent of the project's decoder.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

namespace simtest {

struct Rgb {
  int r, g, b;
};

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> y, u, v;  // tightly packed 4:2:0 planes

  // BT.601 limited range back to RGB.
  Rgb at(int x, int yy) const {
    const double Y = 1.164 * (y[static_cast<size_t>(yy) * width + x] - 16);
    const size_t c = static_cast<size_t>(yy / 2) * (width / 2) + x / 2;
    const double U = u[c] - 128.0, V = v[c] - 128.0;
    auto clamp = [](double d) { return d < 0 ? 0 : d > 255 ? 255 : static_cast<int>(d + 0.5); };
    return {clamp(Y + 1.596 * V), clamp(Y - 0.392 * U - 0.813 * V), clamp(Y + 2.017 * U)};
  }
};

// Feeds the packets in order; returns the pictures (empty when the decoder rejects the stream).
inline std::vector<Picture> decodeAll(AVCodecID id,
                                      const std::vector<std::vector<uint8_t>>& packets) {
  std::vector<Picture> out;
  av_log_set_level(AV_LOG_QUIET);  // the wrong-decoder checks would fill the output
  const AVCodec* codec = avcodec_find_decoder(id);
  if (!codec) return out;
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->thread_count = 1;
  if (avcodec_open2(ctx, codec, nullptr) < 0) {
    avcodec_free_context(&ctx);
    return out;
  }
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  auto drain = [&] {
    while (avcodec_receive_frame(ctx, frame) == 0) {
      if (frame->format != AV_PIX_FMT_YUV420P) continue;
      Picture p;
      p.width = frame->width;
      p.height = frame->height;
      for (int plane = 0; plane < 3; ++plane) {
        const int w = plane ? p.width / 2 : p.width, h = plane ? p.height / 2 : p.height;
        auto& dst = plane == 0 ? p.y : plane == 1 ? p.u : p.v;
        dst.resize(static_cast<size_t>(w) * h);
        for (int row = 0; row < h; ++row)
          std::copy_n(frame->data[plane] + static_cast<ptrdiff_t>(row) * frame->linesize[plane], w,
                      dst.begin() + static_cast<ptrdiff_t>(row) * w);
      }
      out.push_back(std::move(p));
    }
  };
  for (const auto& data : packets) {
    av_new_packet(pkt, static_cast<int>(data.size()));
    std::copy(data.begin(), data.end(), pkt->data);
    if (avcodec_send_packet(ctx, pkt) == 0) drain();
    av_packet_unref(pkt);
  }
  avcodec_send_packet(ctx, nullptr);
  drain();
  av_frame_free(&frame);
  av_packet_free(&pkt);
  avcodec_free_context(&ctx);
  return out;
}

// NAL unit types of an Annex B access unit, in order.
inline std::vector<int> nalTypes(const std::vector<uint8_t>& au, bool hevc) {
  std::vector<int> types;
  for (size_t i = 0; i + 3 < au.size(); ++i) {
    if (au[i] == 0 && au[i + 1] == 0 && au[i + 2] == 1) {
      const uint8_t h = au[i + 3];
      types.push_back(hevc ? (h >> 1) & 0x3f : h & 0x1f);
      i += 2;
    }
  }
  return types;
}

}  // namespace simtest
