#include "frame_event.h"

#include <cstring>
#include <ctime>

namespace sdksim {
namespace {

void fillClock(VideoNetFrameInfo& info, std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  const std::time_t secs = system_clock::to_time_t(t);
  std::tm local{};
  localtime_r(&secs, &local);
  const auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count() % 1000;
  info.year = static_cast<uint16_t>(local.tm_year + 1900);
  info.month = static_cast<uint16_t>(local.tm_mon + 1);
  info.day_of_week = static_cast<uint16_t>(local.tm_wday);
  info.day = static_cast<uint16_t>(local.tm_mday);
  info.hour = static_cast<uint16_t>(local.tm_hour);
  info.minute = static_cast<uint16_t>(local.tm_min);
  info.second = static_cast<uint16_t>(local.tm_sec);
  info.millisecond = static_cast<uint16_t>(ms < 0 ? ms + 1000 : ms);
}

}  // namespace

void invokeFrameCallback(const Stream& stream, VideoNetFrameCallback vnc, P2PFrameCallback p2p,
                         void* user, const FrameEvent& event, bool poison) {
  const int codec = stream.loop_key.codec;
  if (stream.kind == SdkKind::Vnc) {
    // Thread-local rather than on the stack, so the poisoning below is not a dead store.
    thread_local VideoNetFrameInfo info;
    std::memset(&info, 0, sizeof info);
    info.channel = stream.channel;
    info.codec = codec;
    info.data = event.data;
    info.length = event.length;
    info.width = static_cast<uint16_t>(stream.loop_key.width);
    info.height = static_cast<uint16_t>(stream.loop_key.height);
    fillClock(info, event.wall_time);
    info.flags = event.key ? VNC_FRAME_FLAG_KEY : 0;
    info.sequence = event.sequence;
    vnc(stream.handle, &info, user);
    if (poison) std::memset(static_cast<void*>(&info), 0xA5, sizeof info);
  } else {
    thread_local P2PFrameInfo info;
    std::memset(&info, 0, sizeof info);
    info.flags = event.key ? ZWP_FRAME_FLAG_KEY : 0;
    info.channel = stream.channel;
    info.codec = codec;
    info.width = static_cast<uint16_t>(stream.loop_key.width);
    info.height = static_cast<uint16_t>(stream.loop_key.height);
    info.sequence = event.sequence;
    info.timestamp = static_cast<uint32_t>(event.stream_ms);
    info.frame_rate = static_cast<uint32_t>(stream.loop_key.fps);
    info.data = event.data;
    info.length = event.length;
    p2p(stream.handle, &info, user);
    if (poison) std::memset(static_cast<void*>(&info), 0xA5, sizeof info);
  }
}

}  // namespace sdksim
