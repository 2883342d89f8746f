/*
 * Turns a codec, size, bit rate and frame count into a synthetic camera recording, one encoded
 * frame per element. A cache file that reads back whole is used as it is; otherwise a large random
 * scene is built once, each picture is cut from it at a moving offset, and libx264 or libx265
 * encodes them through FFmpeg. Fixed seeds make the pictures repeat from run to run, so frames
 * must be painted in order from one noise generator. An empty vector stands for failure at each
 * stage.
 */
#include "camera_streams.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
}

namespace {

// Frees an FFmpeg object through its free function, which takes the pointer's address.
template <auto Free>
struct Freed {
  template <typename T>
  void operator()(T* p) const {
    // Free nulls only this local copy of the pointer; the unique_ptr clears its own.
    Free(&p);
  }
};
using ContextPtr = std::unique_ptr<AVCodecContext, Freed<avcodec_free_context>>;
using FramePtr = std::unique_ptr<AVFrame, Freed<av_frame_free>>;
using PacketPtr = std::unique_ptr<AVPacket, Freed<av_packet_free>>;

// A 32-bit xorshift generator. Zero maps to itself, so the state must never be zero; the
// constructor sets the lowest bit, which makes seeds 776 and 777 give the same sequence.
class Random {
 public:
  explicit Random(uint32_t seed) : s_(seed | 1) {}
  uint32_t Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }

 private:
  uint32_t s_;
};

// A scene larger than the picture: coarse blotches with fine grain, like foliage or a car park,
// that the camera pans across.
struct Scene {
  int width, height;
  std::vector<uint8_t> y, u, v;  // u and v at half resolution
};

Scene MakeScene(int width, int height) {
  Scene s{width, height, {}, {}, {}};
  Random rnd(12345);
  constexpr int kCell = 16;
  // Blending reads the corner to the right and below, hence the spare cells: at width 100 there
  // are 8 columns, and x = 99 uses columns 6 and 7.
  const int gw = width / kCell + 2, gh = height / kCell + 2;
  std::vector<int> grid(static_cast<size_t>(gw) * gh);
  for (int& g : grid) g = 40 + static_cast<int>(rnd.Next() % 176);
  auto coarse = [&](int x, int y) {
    const int gx = x / kCell, gy = y / kCell, fx = x % kCell, fy = y % kCell;
    auto at = [&](int i, int j) { return grid[static_cast<size_t>(j) * gw + i]; };
    const int top = at(gx, gy) * (kCell - fx) + at(gx + 1, gy) * fx;
    const int bottom = at(gx, gy + 1) * (kCell - fx) + at(gx + 1, gy + 1) * fx;
    // The weights add up to 16 * 16. With 40 at the left corners, 200 at the right ones, fx = 4
    // and fy = 0, top is 40 * 12 + 200 * 4 = 1280, and 1280 * 16 / 256 gives 80.
    return (top * (kCell - fy) + bottom * fy) / (kCell * kCell);
  };
  s.y.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int grain = static_cast<int>(rnd.Next() % 41) - 20;
      s.y[static_cast<size_t>(y) * width + x] =
          static_cast<uint8_t>(std::clamp(coarse(x, y) + grain, 16, 235));
    }
  }
  s.u.resize(static_cast<size_t>(width / 2) * (height / 2));
  s.v.resize(s.u.size());
  for (int y = 0; y < height / 2; ++y) {
    for (int x = 0; x < width / 2; ++x) {
      const size_t i = static_cast<size_t>(y) * (width / 2) + x;
      s.u[i] = static_cast<uint8_t>(std::clamp(128 + (coarse(2 * x, 2 * y) - 128) / 4, 16, 240));
      // Takes V from about half a scene away, wrapped to stay inside the row, so that it does not
      // simply mirror U.
      const int shifted = (2 * x + width / 2) % (width - 1);
      s.v[i] = static_cast<uint8_t>(std::clamp(128 - (coarse(shifted, 2 * y) - 128) / 5, 16, 240));
    }
  }
  return s;
}

// Frame i: the scene panned a few pixels a frame, a bright object crossing it, and sensor noise.
void Paint(AVFrame* f, const Scene& s, int i, Random& rnd) {
  const int w = f->width, h = f->height;
  // The modulus keeps the whole window inside the scene: ox + w never exceeds s.width.
  const int ox = (3 * i) % (s.width - w + 1), oy = i % (s.height - h + 1);
  const int objW = w / 8, objH = h / 6;
  // One crossing takes 50 frames. At w = 640 the object is 80 wide, so frame 25 puts it at 280 and
  // frame 50 back at 0.
  const int objX = (w - objW) * i / 50 % std::max(1, w - objW), objY = h / 2;
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = &s.y[static_cast<size_t>(y + oy) * s.width + ox];
    uint8_t* row = f->data[0] + static_cast<ptrdiff_t>(y) * f->linesize[0];
    for (int x = 0; x < w; ++x) {
      // Noise of -4 to 3 is drawn even for pixels the object covers, so the sequence does not
      // depend on where the object is.
      int value = src[x] + static_cast<int>(rnd.Next() & 7) - 4;
      if (y >= objY && y < objY + objH && x >= objX && x < objX + objW) value = 200 + (x & 15);
      row[x] = static_cast<uint8_t>(std::clamp(value, 16, 235));
    }
  }
  for (int y = 0; y < h / 2; ++y) {
    // Chroma moves by half the luma offset. The object is painted in luma only and takes its
    // colour from the scene behind it.
    const size_t at = static_cast<size_t>(y + oy / 2) * (s.width / 2) + ox / 2;
    std::copy_n(&s.u[at], w / 2, f->data[1] + static_cast<ptrdiff_t>(y) * f->linesize[1]);
    std::copy_n(&s.v[at], w / 2, f->data[2] + static_cast<ptrdiff_t>(y) * f->linesize[2]);
  }
}

// Scene, noise and encoder settings are not part of the name. After changing any of them, change
// the prefix too, or files cached earlier are still returned.
std::string CachePath(const CameraStream& c, const std::string& dir) {
  return dir + "/camera_v2_" + (c.hevc ? "h265_" : "h264_") + std::to_string(c.width) + "x" +
         std::to_string(c.height) + "_" + std::to_string(c.kbps) + "k_" + std::to_string(c.frames) +
         ".bin";
}

// The file holds, per frame, its length and key flag (two 32-bit words) and its bytes.
std::vector<CapturedFrame> ReadCache(const std::string& path, int frames) {
  std::vector<CapturedFrame> out;
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!f) return out;
  for (int i = 0; i < frames; ++i) {
    uint32_t head[2];
    // The length is checked against 64 MiB before it sizes a buffer. A short or damaged file
    // yields no frames at all, never a partial list.
    if (std::fread(head, sizeof head, 1, f.get()) != 1 || head[0] > (64u << 20)) return {};
    CapturedFrame frame;
    frame.bytes.resize(head[0]);
    frame.flags = static_cast<int32_t>(head[1]);
    if (std::fread(frame.bytes.data(), 1, head[0], f.get()) != head[0]) return {};
    out.push_back(std::move(frame));
  }
  return out;
}

void WriteCache(const std::string& path, const std::vector<CapturedFrame>& frames) {
  // Written aside and renamed, so a run beside this one never reads half a file.
  const std::string temp = path + ".tmp" + std::to_string(getpid());
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return;
  bool ok = true;
  for (const CapturedFrame& frame : frames) {
    const uint32_t head[2] = {static_cast<uint32_t>(frame.bytes.size()),
                              static_cast<uint32_t>(frame.flags)};
    ok = ok && std::fwrite(head, sizeof head, 1, f) == 1 &&
         std::fwrite(frame.bytes.data(), 1, frame.bytes.size(), f) == frame.bytes.size();
  }
  // fclose stands first so that it runs even after a failed write; it also reports data that could
  // not be flushed.
  ok = std::fclose(f) == 0 && ok;
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) std::remove(temp.c_str());
}

// Collects every packet that is ready. EAGAIN means the encoder wants another picture and EOF that
// it is flushed; both are normal ends. The bytes are copied out because the packet is unreferenced
// and reused.
bool Drain(AVCodecContext* ctx, AVPacket* packet, std::vector<CapturedFrame>& out) {
  for (;;) {
    const int rc = avcodec_receive_packet(ctx, packet);
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
    if (rc < 0) return false;
    CapturedFrame frame;
    frame.bytes.assign(packet->data, packet->data + packet->size);
    frame.flags = (packet->flags & AV_PKT_FLAG_KEY) ? 1 : 0;
    out.push_back(std::move(frame));
    av_packet_unref(packet);
  }
}

std::vector<CapturedFrame> Encode(const CameraStream& c, std::string* error) {
  const char* name = c.hevc ? "libx265" : "libx264";
  const AVCodec* codec = avcodec_find_encoder_by_name(name);
  if (!codec) {
    *error = std::string(name) + " not found";
    return {};
  }
  constexpr int kFps = 25;
  ContextPtr ctx(avcodec_alloc_context3(codec));
  ctx->width = c.width;
  ctx->height = c.height;
  ctx->time_base = AVRational{1, kFps};
  ctx->framerate = AVRational{kFps, 1};
  ctx->pix_fmt = AV_PIX_FMT_YUV420P;
  ctx->gop_size = kFps;
  // Without B-frames, packets leave in picture order, so element i of the result is picture i.
  ctx->max_b_frames = 0;
  ctx->thread_count = 0;
  // Constant bit rate over a one-second buffer, as cameras stream.
  ctx->bit_rate = static_cast<int64_t>(c.kbps) * 1000;
  // A peak equal to the average, with a buffer of one second's bits, holds the rate steady: 512
  // kbps gives a buffer of 512000 bits.
  ctx->rc_max_rate = ctx->bit_rate;
  ctx->rc_buffer_size = static_cast<int>(ctx->bit_rate);
  // Equal limits and no scene cuts put a key frame at exactly 0, 25, 50 and so on. Repeated
  // headers place the parameter sets at each one, so decoding can begin there.
  const std::string gop = "keyint=25:min-keyint=25:scenecut=0:repeat-headers=1";
  AVDictionary* options = nullptr;
  av_dict_set(&options, "preset", "veryfast", 0);
  if (c.hevc)
    av_dict_set(&options, "x265-params", (gop + ":bframes=0:log-level=error").c_str(), 0);
  else
    av_dict_set(&options, "x264-params", (gop + ":bframes=0:log=-1").c_str(), 0);
  const int rc = avcodec_open2(ctx.get(), codec, &options);
  // Freed before the result is checked, so the error return does not leak it.
  av_dict_free(&options);
  if (rc < 0) {
    *error = std::string("cannot open ") + name;
    return {};
  }
  FramePtr frame(av_frame_alloc());
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = c.width;
  frame->height = c.height;
  PacketPtr packet(av_packet_alloc());
  if (av_frame_get_buffer(frame.get(), 0) < 0) {
    *error = "out of memory";
    return {};
  }
  // The margin covers the whole pan. For 50 frames of 640x360 the scene is 806x426, and the last
  // offset, 147 across and 49 down, stays within the spare 166 and 66, so the pan never jumps
  // back.
  const Scene scene = MakeScene(c.width + 3 * c.frames + 16, c.height + c.frames + 16);
  Random noise(777);
  std::vector<CapturedFrame> out;
  for (int i = 0; i < c.frames; ++i) {
    // The encoder may still hold a reference to the previous picture; this gives the frame a fresh
    // buffer in that case, so painting does not alter queued input.
    if (av_frame_make_writable(frame.get()) < 0) return {};
    Paint(frame.get(), scene, i, noise);
    frame->pts = i;
    if (avcodec_send_frame(ctx.get(), frame.get()) < 0 || !Drain(ctx.get(), packet.get(), out)) {
      *error = std::string("encoding failed in ") + name;
      return {};
    }
  }
  // A null frame starts the flush, which releases pictures the encoder still holds back. The
  // result counts only if every picture came out and the first is a key frame, where a decoder can
  // start.
  if (avcodec_send_frame(ctx.get(), nullptr) < 0 || !Drain(ctx.get(), packet.get(), out) ||
      static_cast<int>(out.size()) != c.frames || !out.front().flags) {
    *error = std::string("incomplete loop from ") + name;
    return {};
  }
  return out;
}

}  // namespace

std::vector<CapturedFrame> CameraFrames(const CameraStream& stream, const std::string& cacheDir,
                                        std::string* error) {
  const std::string path = CachePath(stream, cacheDir);
  auto frames = ReadCache(path, stream.frames);
  if (!frames.empty()) return frames;
  frames = Encode(stream, error);
  if (!frames.empty()) {
    // An existing directory is the usual case, so the result is ignored. If the directory cannot
    // be made, WriteCache gives up quietly and the encoded frames are still returned.
    mkdir(cacheDir.c_str(), 0755);
    WriteCache(path, frames);
  }
  return frames;
}
