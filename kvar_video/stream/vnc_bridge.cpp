// The VideoNetClient family of exports and its frame callbacks.
#include <cstdint>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include "bridge_lines.h"
#include "channel_slot.h"
#include "kv_log.h"
#include "kvar_video.h"
#include "library_globals.h"
#include "log_file.h"
#include "stream_registration.h"

namespace {

// A 19-byte frame of this SDK is a control packet, not video.
constexpr uint32_t kControlPacketLength = 19;

int VncQuality(int streamType) {
  if (streamType == VNC_STREAM_LOW) return StreamQuality_Low;
  if (streamType == VNC_STREAM_HIGH) return StreamQuality_High;
  return StreamQuality_Unknown;
}

int streamMediaCallback(int64_t hStream, const VideoNetFrameInfo* frame, void* user) {
  CallbackScope scope;
  if (!scope.admitted() || !frame) return 0;
  if (frame->length == kControlPacketLength) return 0;
  FrameRoute route;
  if (!g_stream_registry.RouteFrame({StreamFamily::VideoNetClient, hStream, UserDataInt(user)},
                                    &route)) {
    return 0;
  }
  g_decoder.pushFrame(route.slot, *frame, route.generation);
  return 0;
}

int historyStreamCallback(int64_t, const VideoNetFrameInfo* frame, void* user) {
  CallbackScope scope;
  if (!scope.admitted() || !frame || frame->length == kControlPacketLength) return 0;
  g_decoder.pushFrame(UserDataInt(user), *frame);
  return 0;
}

}  // namespace

int kvVideoNetClient_Start(void) {
  av_log_set_level(AV_LOG_QUIET);
  const int result = VideoNetClient_Start();
  PrintResultLine("VideoNetClient_Start", result);
  WriteLogFile(kExportLogFile, "kvVideoNetClient_Start");
  g_decoder.StartDecoder();
  return result;
}

int kvVideoNetClient_Stop(void) {
  const int result = VideoNetClient_Stop();
  if (result == 0) g_callback_streams.Clear(false);
  return PrintResultLine("VideoNetClient_Stop", result);
}

int kvVideoNetClient_UserLogin(const VideoNetLoginInfo* info, int* huser) {
  if (!info || !huser) {
    return PrintResultLine("VideoNetClient_UserLogin", KV_ERR_ARGUMENT);
  }
  return PrintResultLine("VideoNetClient_UserLogin", VideoNetClient_UserLogin(info, huser));
}

int kvVideoNetClient_RealStreamConnect(int64_t* hStream, int huser, const StreamConnectInfo* info) {
  if (!hStream || !info) {
    return PrintResultLine("VideoNetClient_RealStreamConnect", KV_ERR_ARGUMENT);
  }
  WriteLogFile(kExportLogFile, "kvVideoNetClient_RealStreamConnect st");
  const int result = VideoNetClient_RealStreamConnect(hStream, huser, info);
  WriteLogFile(kExportLogFile, "kvVideoNetClient_RealStreamConnect ed");
  PrintResultLine("VideoNetClient_RealStreamConnect", result);
  if (result != 0) return result;

  const StreamIdentity id{StreamFamily::VideoNetClient, *hStream, huser};
  const int key = HashKey(id);
  g_stream_registry.RecordConnect(id, info->channel, VncQuality(info->stream_type));
  LogTrace("Connect hash_key : %d, channel  : %d,", key, info->channel);
  WriteLogFile(kExportLogFile,
               "key : " + std::to_string(key) + ", channel : " + U32Text(info->channel));
  return 0;
}

int RegisterVncLive(int64_t hStream, int huser, int view, const SlotStream* replacing, bool busy,
                    SlotRegistration* out) {
  const StreamIdentity id{StreamFamily::VideoNetClient, hStream, huser};
  LiveRegistration live(id, view);
  if (const int refused = live.refused()) return refused;

  const SlotRegistration& reg = live.registration();
  const int key = HashKey(id);
  WriteLogFile(kExportLogFile, "kvVideoNetClient_StreamMediaCB  huser : " + U32Text(huser) +
                                   ", hstream : " + std::to_string(HandleLow32(hStream)));
  LogPrintOk("m_video_map key : %d, index : %d", reg.slot, view);
  LogTrace("CB hStream : %d, userdata : %d", HandleLow32(hStream), huser);
  LogTrace("CB hash_key : %d, channel  : %d", key, reg.deviceChannel);
  LogTrace("decoder_idx_ip  : %d,", reg.slot);
  LogTrace("view_channel  : %d,", reg.deviceChannel);

  const int result = VideoNetClient_StreamMediaCB(hStream, streamMediaCallback, IntUserData(huser));
  PrintStdResultLine("VideoNetClient_StreamMediaCB", result);
  return live.Finish(result, replacing, busy, out);
}

int kvVideoNetClient_StreamMediaCB(int64_t hStream, int huser, int view) {
  return RegisterVncLive(hStream, huser, view, nullptr, false, nullptr);
}

int kvVideoNetClient_StreamMediaControl(int64_t hStream, int command) {
  const int result = VideoNetClient_StreamMediaControl(hStream, command);
  if (result == 0) StreamControlled(StreamFamily::VideoNetClient, hStream, command);
  return PrintResultLine("VideoNetClient_StreamMediaControl", result);
}

int kvVideoNetClient_HistoryStreamCB(int64_t hStream, int huser, int slot) {
  if (const int refused = CheckPlaybackSlot(slot)) return refused;
  const int result =
      VideoNetClient_HistoryStreamCB(hStream, historyStreamCallback, IntUserData(slot));
  PrintStdResultLine("VideoNetClient_HistoryStreamCB", result);
  if (result != 0) return result;
  g_callback_streams.Add(false, hStream);
  RegisterPlaybackStream({StreamFamily::VideoNetClient, hStream, huser}, slot);
  return 0;
}

int kvVideoNetClient_DeviceProbeStopV2(void) {
  return PrintResultLine("VideoNetClient_DeviceProbeStopV2", VideoNetClient_DeviceProbeStopV2());
}
