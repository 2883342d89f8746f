/*
 * Adds a simulated recorder, logs in and connects to it through the SDK, and collects its encoded
 * frames from the media callback until the wanted number is there. The callback and the waiting
 * caller share one Capture on the caller's stack, guarded by its mutex. The descriptor functions
 * wrap a collected frame in an SDK frame struct without copying its bytes, so the frame must
 * outlive the descriptor and stay unchanged meanwhile.
 */
#include "sim_capture.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "sdk_sim_control.h"

namespace {

struct Capture {
  std::mutex mutex;
  std::condition_variable done;
  std::vector<CapturedFrame> frames;
  // Set before the callback is registered. OnFrame ignores what comes after this many frames, so a
  // stream that runs on does not grow the result.
  size_t wanted = 0;
};

int OnFrame(int64_t, const VideoNetFrameInfo* info, void* user) {
  auto* capture = static_cast<Capture*>(user);
  std::lock_guard<std::mutex> lock(capture->mutex);
  if (capture->frames.size() < capture->wanted) {
    CapturedFrame f;
    // Copied, so that the capture does not depend on the SDK's buffer once the callback has
    // returned.
    f.bytes.assign(info->data, info->data + info->length);
    f.flags = info->flags;
    capture->frames.push_back(std::move(f));
    if (capture->frames.size() == capture->wanted) capture->done.notify_all();
  }
  return 0;
}

}  // namespace

std::vector<CapturedFrame> CaptureFrames(int codec, int width, int height, int channel, int count,
                                         int frameRate) {
  static std::mutex serial;  // one capture recorder at a time
  std::lock_guard<std::mutex> serialLock(serial);

  SdkSimRecorder rec;
  SdkSim_DefaultRecorder(&rec);
  std::snprintf(rec.address, sizeof(rec.address), "capture.sim");
  rec.port = 9900;
  std::snprintf(rec.device_id, sizeof(rec.device_id), "KVCAPTURE");
  rec.codec = codec;
  rec.h265_channels = 0;
  // Channel numbers start at 0, so capturing channel 3 takes a recorder of four channels.
  rec.channels = channel + 1;
  rec.low_width = rec.high_width = width;
  rec.low_height = rec.high_height = height;
  rec.frame_rate = frameRate;
  rec.probe_visible = 0;
  if (SdkSim_AddRecorder(&rec) != 0) return {};
  SdkSim_Prepare(codec, width, height, channel, frameRate);

  VideoNetClient_Start();
  VideoNetLoginInfo login{};
  std::snprintf(login.address, sizeof(login.address), "%s", rec.address);
  login.port = rec.port;
  std::snprintf(login.user, sizeof(login.user), "%s", rec.user);
  std::snprintf(login.password, sizeof(login.password), "%s", rec.password);
  int huser = 0;
  if (VideoNetClient_UserLogin(&login, &huser) != 0) return {};
  int64_t stream = -1;
  const StreamConnectInfo info{channel, 1, VNC_STREAM_HIGH};
  if (VideoNetClient_RealStreamConnect(&stream, huser, &info) != 0) return {};

  Capture capture;
  capture.wanted = static_cast<size_t>(count);
  VideoNetClient_StreamMediaCB(stream, OnFrame, &capture);
  VideoNetClient_StreamMediaControl(stream, 1);
  bool complete = false;
  {
    std::unique_lock<std::mutex> lock(capture.mutex);
    // The predicate is checked under the lock before any waiting, so a capture that filled up
    // earlier, or a count of 0, returns at once.
    complete = capture.done.wait_for(lock, std::chrono::seconds(30),
                                     [&] { return capture.frames.size() == capture.wanted; });
  }
  // The callback writes to capture through a plain pointer, so the stream is stopped before that
  // object goes out of scope.
  VideoNetClient_StreamMediaControl(stream, 2);
  VideoNetClient_RealStreamDisconnect(stream);
  std::lock_guard<std::mutex> lock(capture.mutex);
  // A timeout discards the frames that did arrive: callers get the full count or nothing.
  return complete ? std::move(capture.frames) : std::vector<CapturedFrame>{};
}

VideoNetFrameInfo VideoNetDescriptor(const CapturedFrame& frame) {
  VideoNetFrameInfo info{};
  info.data = frame.bytes.data();
  info.length = static_cast<uint32_t>(frame.bytes.size());
  info.flags = frame.flags;
  return info;
}

P2PFrameInfo P2PDescriptor(const CapturedFrame& frame, uint32_t timestamp) {
  P2PFrameInfo info{};
  info.data = frame.bytes.data();
  info.length = static_cast<uint32_t>(frame.bytes.size());
  info.flags = frame.flags;
  info.timestamp = timestamp;
  return info;
}
