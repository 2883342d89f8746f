// The ZWP2PVNClient (P2P) family of exports and its frame callbacks. It shares the registry and
// the slot counter with the VideoNetClient family.
#include <cstdint>
#include <string>

#include "bridge_lines.h"
#include "channel_slot.h"
#include "kv_log.h"
#include "kvar_video.h"
#include "library_globals.h"
#include "log_file.h"
#include "stream_registration.h"

namespace {

const char* const kSeparator = "@@@@@@@@@@@@@@@@@@@@@@@@@@@@";

int P2PQuality(int streamType) {
  if (streamType == ZWP_STREAM_LOW) return StreamQuality_Low;
  if (streamType == ZWP_STREAM_HIGH) return StreamQuality_High;
  return StreamQuality_Unknown;
}

int Refuse(const char* name) { return PrintResultLine(name, KV_ERR_ARGUMENT); }

int streamMediaCallback_p2p(int64_t hStream, const P2PFrameInfo* frame, void* user) {
  CallbackScope scope;
  if (!scope.admitted() || !frame) return 0;
  FrameRoute route;
  if (!g_stream_registry.RouteFrame({StreamFamily::P2P, hStream, UserDataInt(user)}, &route)) {
    return 0;
  }
  g_decoder.pushFrame_p2p(route.slot, *frame, route.generation);
  return 0;
}

int historyStreamCallback_p2p(int64_t, const P2PFrameInfo* frame, void* user) {
  CallbackScope scope;
  if (!scope.admitted() || !frame) return 0;
  g_decoder.pushFrame_p2p(UserDataInt(user), *frame);
  return 0;
}

}  // namespace

int kvZWP2PVNClient_Start(void) {
  return PrintResultLine("ZWP2PVNClient_Start", ZWP2PVNClient_Start(&zwp_start_params));
}

int kvZWP2PVNClient_Stop(void) {
  const int result = ZWP2PVNClient_Stop();
  if (result == 0) g_callback_streams.Clear(true);
  return PrintResultLine("ZWP2PVNClient_Stop", result);
}

int kvZWP2PVNClient_SetAttribute(int huser, const char* attribute) {
  return PrintResultLine("ZWP2PVNClient_SetAttribute",
                         ZWP2PVNClient_SetAttribute(huser, attribute));
}

int kvZWP2PVNClient_UserLogin(const ZWP2PLoginInfo* info, int* huser) {
  if (!info || !huser) return Refuse("ZWP2PVNClient_UserLogin");
  return PrintResultLine("ZWP2PVNClient_UserLogin", ZWP2PVNClient_UserLogin(info, huser));
}

int kvZWP2PVNClient_TransferCGICommand(int huser, const char* command, int length,
                                       const char** reply, int* reply_length) {
  if (!reply || !reply_length) return Refuse("ZWP2PVNClient_TransferCGICommand");
  return PrintResultLine(
      "ZWP2PVNClient_TransferCGICommand",
      ZWP2PVNClient_TransferCGICommand(huser, command, length, reply, reply_length));
}

int kvZWP2PVNClient_GetDeviceVideoQulityBlock(int huser, int channel,
                                              ZWP2PVideoQualityBlock* block) {
  if (!block) return Refuse("ZWP2PVNClient_GetDeviceVideoQulityBlock");
  return PrintResultLine("ZWP2PVNClient_GetDeviceVideoQulityBlock",
                         ZWP2PVNClient_GetDeviceVideoQulityBlock(huser, channel, block));
}

int kvZWP2PVNClient_SetDeviceVideoQulityBlock(int huser, int channel,
                                              const ZWP2PVideoQualityBlock* block) {
  return PrintResultLine("ZWP2PVNClient_SetDeviceVideoQulityBlock",
                         ZWP2PVNClient_SetDeviceVideoQulityBlock(huser, channel, block));
}

int kvZWP2PVNClient_RealStreamConnect(int64_t* hStream, int huser, const P2PConnectInfo* info) {
  if (!hStream || !info) return Refuse("ZWP2PVNClient_RealStreamConnect");
  const int result = ZWP2PVNClient_RealStreamConnect(hStream, huser, info);
  PrintResultLine("ZWP2PVNClient_RealStreamConnect", result);
  if (result != 0) return result;

  const StreamIdentity id{StreamFamily::P2P, *hStream, huser};
  const int key = HashKey(id);
  g_stream_registry.RecordConnect(id, info->channel, P2PQuality(info->stream_type));
  LogTrace(kSeparator);
  LogTrace("hStream : %d, hash_key : %d, monitor_ch : %d, ", HandleLow32(*hStream), key,
           info->channel);
  WriteLogFile(kExportLogFile,
               "key : " + std::to_string(key) + ", channel : " + U32Text(info->channel));
  return 0;
}

int RegisterP2PLive(int64_t hStream, int huser, int view, const SlotStream* replacing, bool busy,
                    SlotRegistration* out) {
  const StreamIdentity id{StreamFamily::P2P, hStream, huser};
  LiveRegistration live(id, view);
  if (const int refused = live.refused()) return refused;

  LogTrace(kSeparator);
  LogTrace("hStream : %d, hash_key : %d", HandleLow32(hStream), HashKey(id));
  const int result =
      ZWP2PVNClient_StreamMediaCB(hStream, streamMediaCallback_p2p, IntUserData(huser));
  PrintResultLine("kvZWP2PVNClient_StreamMediaCB", result);
  return live.Finish(result, replacing, busy, out);
}

int kvZWP2PVNClient_StreamMediaCB(int64_t hStream, int huser, int view) {
  return RegisterP2PLive(hStream, huser, view, nullptr, false, nullptr);
}

int kvZWP2PVNClient_StreamMediaControl(int64_t hStream, int command) {
  const int result = ZWP2PVNClient_StreamMediaControl(hStream, command);
  if (result == 0) StreamControlled(StreamFamily::P2P, hStream, command);
  return PrintResultLine("ZWP2PVNClient_StreamMediaControl", result);
}

int kvZWP2PVNClient_HistoryStreamCB(int64_t hStream, int huser, int slot) {
  if (const int refused = CheckPlaybackSlot(slot)) return refused;
  const int result =
      ZWP2PVNClient_HistoryStreamCB(hStream, historyStreamCallback_p2p, IntUserData(slot));
  PrintResultLine("ZWP2PVNClient_HistoryStreamCB", result);
  if (result != 0) return result;
  g_callback_streams.Add(true, hStream);
  RegisterPlaybackStream({StreamFamily::P2P, hStream, huser}, slot);
  return 0;
}
