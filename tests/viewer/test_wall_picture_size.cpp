// Each picture comes at the size its view is drawn at: a fine pattern in a cell reads as its
// area-filtered reduction, and every change of a view's drawn size (zoom, single view, grid,
// window size) gives the next pictures the new size, never above the decoded one, without a
// dark frame in between. Real pictures through the library's decoder, real pixels of a window.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include "channel_slot.h"
#include "control_topbar.h"
#include "wall_fixture.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

// One H.264 key frame with its parameter sets, coded without loss, of a grey picture whose
// luma is luma(x, y); empty when the encoder is missing.
std::vector<uint8_t> EncodeStill(int width, int height,
                                 const std::function<uint8_t(int, int)>& luma) {
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  if (!codec) return {};
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->width = width;
  ctx->height = height;
  ctx->time_base = AVRational{1, 25};
  ctx->pix_fmt = AV_PIX_FMT_YUV420P;
  ctx->gop_size = 1;
  ctx->max_b_frames = 0;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "preset", "ultrafast", 0);
  av_dict_set(&options, "tune", "zerolatency", 0);
  av_dict_set(&options, "x264-params", "qp=0:repeat-headers=1:log=-1", 0);
  std::vector<uint8_t> out;
  if (avcodec_open2(ctx, codec, &options) == 0) {
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    av_frame_get_buffer(frame, 0);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) frame->data[0][y * frame->linesize[0] + x] = luma(x, y);
    for (int p = 1; p < 3; ++p)
      for (int y = 0; y < height / 2; ++y)
        std::fill_n(frame->data[p] + y * frame->linesize[p], width / 2, uint8_t{128});
    AVPacket* packet = av_packet_alloc();
    avcodec_send_frame(ctx, frame);
    avcodec_send_frame(ctx, nullptr);
    while (avcodec_receive_packet(ctx, packet) == 0) {
      out.assign(packet->data, packet->data + packet->size);
      av_packet_unref(packet);
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
  }
  av_dict_free(&options);
  avcodec_free_context(&ctx);
  return out;
}

// The mean of the source over each destination pixel's area, each source pixel weighted by how
// much of it falls inside: the reduction a wall without aliasing shows.
std::vector<double> AreaReduction(const std::vector<double>& src, int sw, int sh, int dw, int dh) {
  auto weights = [](int s, int d) {
    std::vector<std::vector<std::pair<int, double>>> w(d);
    const double step = static_cast<double>(s) / d;
    for (int i = 0; i < d; ++i) {
      const double a = i * step, b = (i + 1) * step;
      for (int k = static_cast<int>(a); k < s && k < b; ++k)
        w[i].push_back({k, (std::min<double>(k + 1, b) - std::max<double>(k, a)) / step});
    }
    return w;
  };
  const auto wx = weights(sw, dw), wy = weights(sh, dh);
  std::vector<double> out(static_cast<size_t>(dw) * dh, 0.0);
  for (int j = 0; j < dh; ++j)
    for (int i = 0; i < dw; ++i)
      for (const auto& [l, fy] : wy[j])
        for (const auto& [k, fx] : wx[i]) out[j * dw + i] += fy * fx * src[l * sw + k];
  return out;
}

// Pushes the same picture into the library's decoder for channel, 25 a second, as a recorder's
// frame callback would, until the object goes.
class StillFeeder {
 public:
  StillFeeder(int channel, std::vector<uint8_t> frame) : frame_(std::move(frame)) {
    thread_ = std::thread([this, channel] {
      VideoNetFrameInfo info{};
      info.data = frame_.data();
      info.length = static_cast<uint32_t>(frame_.size());
      info.flags = VNC_FRAME_FLAG_KEY;
      while (!stop_.load()) {
        g_decoder.pushFrame(channel, info);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
      }
    });
  }
  ~StillFeeder() {
    stop_ = true;
    thread_.join();
  }

 private:
  const std::vector<uint8_t> frame_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct Picture {
  int cols, rows;
  int64_t arrivalNs;  // tells one picture from the next
};

Picture PictureIn(ChannelSlot& slot) {
  std::lock_guard<std::mutex> lock(slot.frameMutex);
  return {slot.frameMat.cols, slot.frameMat.rows, slot.arrivalNs};
}

// A 1280 x 720 picture of one-pixel white lines every fourth row and column, in view 3 of a 2 x 2
// grid: its 319 x 239 cell reads, pixel for pixel, as the pattern's area reduction (a 7/16 grey
// with a faint beat). Sampling the full picture instead hits or misses the lines in wide bands.
TEST(WallPictureSize, AFinePatternInACellShowsItsAreaReductionWithoutAliasing) {
  constexpr int kPictureW = 1280, kPictureH = 720, kSlot = 40, kView = 3;
  auto line = [](int x, int y) { return x % 4 == 0 || y % 4 == 0; };
  const std::vector<uint8_t> still =
      EncodeStill(kPictureW, kPictureH, [&](int x, int y) { return line(x, y) ? 235 : 16; });
  ASSERT_FALSE(still.empty()) << "no H.264 encoder";
  ASSERT_EQ(kvVideoNetClient_Start(), 0);
  ViewerWall wall(kWidth, kHeight);
  ASSERT_TRUE(wall.StartAndWait());
  kvVideoGLSetMonitor(2, 2);
  wall.viewer->m_video_map.Set(kView, kSlot);
  StillFeeder feeder(kSlot, still);

  constexpr int kCellW = 319, kCellH = 239;
  ChannelSlot& slot = wall.viewer->channelSlots[kSlot];
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard<std::mutex> lock(slot.frameMutex);
    // An even width, one column less, which the wall stretches over the cell.
    return slot.hasVideo.load() && slot.frameMat.cols == kCellW - 1 && slot.frameMat.rows == kCellH;
  })) << "the picture at its cell's size";
  ASSERT_TRUE(wall.probe->Fresh());
  ASSERT_TRUE(wall.probe->Fresh());

  std::vector<double> source(static_cast<size_t>(kPictureW) * kPictureH);
  for (int y = 0; y < kPictureH; ++y)
    for (int x = 0; x < kPictureW; ++x) source[y * kPictureW + x] = line(x, y) ? 255.0 : 0.0;
  const std::vector<double> reduced = AreaReduction(source, kPictureW, kPictureH, kCellW, kCellH);
  // Cell 3 starts after the grid window's one-pixel margin; its border and outline lie outside.
  constexpr int kCellX = 1 + kCellW, kCellY = kCellH, kInset = 4;
  double error = 0, worst = 0;
  int checked = 0;
  for (int y = kInset; y < kCellH - kInset; ++y) {
    for (int x = kInset; x < kCellW - kInset; ++x) {
      const Rgb c = wall.At(kCellX + x, kCellY + y);
      const double d = std::abs(std::get<1>(c) - reduced[y * kCellW + x]);
      error += d;
      worst = std::max(worst, d);
      ++checked;
    }
  }
  ASSERT_EQ(checked, (kCellW - 2 * kInset) * (kCellH - 2 * kInset));
  EXPECT_LT(error / checked, 6.0) << "mean difference from the area reduction; worst " << worst;
  EXPECT_LT(worst, 24.0);
}

// A 1280 x 720 stream in view 0 of a 640 x 480 window, and another played into slot 0 for the
// single view. Each step changes the size view 0 (or the single view) is drawn at; the first
// picture stored once two frames have drawn the change has the new size: the cell's, the
// window's for a 1 x 1 grid, the single view and a zoomed view, what the zoom draws when zoomed
// in, and never more than the decoded 1280 x 720; a reduced width is made even. Every frame
// meanwhile shows a picture there.
TEST(WallPictureSize, EachChangeOfADrawnSizeGivesTheNextPictureThatSizeWithoutADarkFrame) {
  constexpr int kLive = 3, kPlayback = 9;
  Recorder recorder;
  for (const int ch : {kLive, kPlayback})
    ASSERT_EQ(SdkSim_Prepare(SDK_SIM_CODEC_H264, 1280, 720, ch, 25), 0);
  ViewerWall wall(kWidth, kHeight);
  ASSERT_TRUE(wall.StartAndWait());
  kvVideoGLSetMonitor(2, 2);
  const int64_t live = ConnectThroughLibrary(Family::VideoNetClient, recorder.huser, kLive, true);
  ASSERT_EQ(RegisterThroughLibrary(Family::VideoNetClient, live, recorder.huser, 0), 0);
  ASSERT_EQ(ControlThroughLibrary(Family::VideoNetClient, live, 1), 0);
  const int64_t played =
      ConnectThroughLibrary(Family::VideoNetClient, recorder.huser, kPlayback, true);
  ASSERT_EQ(kvVideoNetClient_HistoryStreamCB(played, recorder.huser, 0), 0);
  ASSERT_EQ(ControlThroughLibrary(Family::VideoNetClient, played, 1), 0);
  const int liveSlot = wall.viewer->m_video_map.Find(0);
  ASSERT_GE(liveSlot, 10);
  ASSERT_TRUE(
      wall.Shows([&] { return PictureIn(wall.viewer->channelSlots[liveSlot]).cols == 318; }));

  // A point in the flat top of view 0's picture in every layout below.
  constexpr int kSpotX = 100, kSpotY = 30;
  // Frames captured while a change's calls are still being made (between a double click's press
  // and its release, or a host's window resize and its kvVideoGLResize) show a gesture under
  // way, not a drawn size: those from skipFrom to skipTo are passed over. The events take the
  // UI lock that a frame holds while it draws, so every later capture comes after the change.
  std::atomic<int> skipFrom{INT_MAX}, skipTo{-1}, step{-1};
  std::atomic<bool> sampling{true};
  std::atomic<int> samples{0}, dark{0}, firstDarkStep{-1};
  std::thread sampler([&] {
    int seen = wall.probe->Captures();
    while (sampling.load()) {
      const int captures = wall.probe->Captures();
      if (captures == seen) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      seen = captures;
      const Rgb at = wall.At(kSpotX, kSpotY);
      // A newer capture came meanwhile: the colour may be its; the next turn samples it.
      if (wall.probe->Captures() != captures) continue;
      if (captures >= skipFrom.load() && captures <= skipTo.load()) continue;
      ++samples;
      if (!Near(at, ChannelRgb(kLive)) && !Near(at, ChannelRgb(kPlayback))) {
        if (dark++ == 0) firstDarkStep = step.load();
      }
    }
  });

  // The window itself first, as a host's resize comes: the frames read back cover all of it.
  auto resize = [&](int width, int height) {
    SetWindowPos(wall.window.hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    kvVideoGLResize(width, height);
  };
  auto zoom = [&] {
    const auto lock = wall.viewer->LockUi();
    return wall.viewer->zoomed ? wall.viewer->zoomMouse.GetZoomLevel() : 0.0;
  };
  const struct {
    const char* what;
    std::function<void()> change;
    int slot;
    int cols, rows;
  } rows[] = {
      {"a double click zooms view 0 to the window", [] { DoubleClickAt(100, 30); }, liveSlot, 640,
       480},
      {"a wheel notch zooms it in 1.24 times",
       [&] {
         kvVideoGLEvent(KeyEvent_MouseWheel, 320, 240, 120);
         ASSERT_NEAR(zoom(), 1.24, 1e-9);
       },
       liveSlot, 792, 595},
      {"five more: more than the decoded size",
       [&] {
         for (int i = 0; i < 5; ++i) kvVideoGLEvent(KeyEvent_MouseWheel, 320, 240, 120);
         ASSERT_NEAR(zoom(), 2.44, 1e-9);
       },
       liveSlot, 1280, 720},
      {"a double click back to the 2 x 2 grid",
       [&] {
         DoubleClickAt(100, 30);
         ASSERT_EQ(zoom(), 0.0);
       },
       liveSlot, 318, 239},
      {"a 1 x 1 grid", [] { kvVideoGLSetMonitor(1, 1); }, liveSlot, 638, 478},
      {"a 3 x 3 grid", [] { kvVideoGLSetMonitor(3, 3); }, liveSlot, 212, 159},
      {"the window made 1600 x 900", [&] { resize(1600, 900); }, liveSlot, 532, 299},
      {"a 1 x 1 grid larger than the picture", [] { kvVideoGLSetMonitor(1, 1); }, liveSlot, 1280,
       720},
      {"the window made 640 x 480 again", [&] { resize(kWidth, kHeight); }, liveSlot, 638, 478},
      {"the single view", [] { kvVideoMode(1); }, 0, 638, 480},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ++step;
    ChannelSlot& slot = wall.viewer->channelSlots[row.slot];
    skipTo = INT_MAX;  // first, so that no capture of the change is counted meanwhile
    skipFrom = wall.probe->Captures() + 1;
    row.change();
    skipTo = wall.probe->Captures();
    ASSERT_TRUE(wall.probe->Fresh());
    const int64_t before = PictureIn(slot).arrivalNs;
    Picture next{};
    ASSERT_TRUE(WaitUntil([&] {
      next = PictureIn(slot);
      return next.arrivalNs != before;
    }));
    EXPECT_EQ(next.cols, row.cols);
    EXPECT_EQ(next.rows, row.rows);
  }
  sampling = false;
  sampler.join();
  EXPECT_GT(samples.load(), 2 * static_cast<int>(std::size(rows))) << "frames checked";
  EXPECT_EQ(dark.load(), 0) << "frames without a picture at the spot, of " << samples.load()
                            << ", the first after change " << firstDarkStep.load();
  for (const int64_t stream : {live, played})
    ControlThroughLibrary(Family::VideoNetClient, stream, 2);
}

}  // namespace
