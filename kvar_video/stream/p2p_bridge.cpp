// The ZWP2PVNClient (P2P) family of exports and its frame callbacks. It shares the registry and
// the slot counter with the VideoNetClient family.
#include <cstdint>
#include <string>

#include "bridge_lines.h"
#include "kv_log.h"
#include "kvar_video.h"
#include "library_globals.h"
#include "log_file.h"
#include "render_main.h"

namespace {

const char* const kSeparator = "@@@@@@@@@@@@@@@@@@@@@@@@@@@@";

int P2PQuality(int streamType) {
  if (streamType == ZWP_STREAM_LOW) return StreamQuality_Low;
  if (streamType == ZWP_STREAM_HIGH) return StreamQuality_High;
  return StreamQuality_Unknown;
}

int UserDataInt(void* user) {
  return static_cast<int>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(user)));
}

void* IntUserData(int value) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<uint32_t>(value)));
}

int Refuse(const char* name) {
  PrintResultLine(name, KV_ERR_ARGUMENT);
  return KV_ERR_ARGUMENT;
}

int streamMediaCallback_p2p(int64_t hStream, const P2PFrameInfo* frame, void* user) {
  CallbackScope scope;
  if (!scope.admitted() || !frame) return 0;
  const int slot = g_stream_registry.FindSlot({StreamFamily::P2P, hStream, UserDataInt(user)});
  if (slot < 0) return 0;
  g_decoder.pushFrame_p2p(slot, *frame);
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
  const int result = ZWP2PVNClient_Start(&zwp_start_params);
  PrintResultLine("ZWP2PVNClient_Start", result);
  return result;
}

int kvZWP2PVNClient_Stop(void) {
  const int result = ZWP2PVNClient_Stop();
  PrintResultLine("ZWP2PVNClient_Stop", result);
  return result;
}

int kvZWP2PVNClient_SetAttribute(int huser, const char* attribute) {
  const int result = ZWP2PVNClient_SetAttribute(huser, attribute);
  PrintResultLine("ZWP2PVNClient_SetAttribute", result);
  return result;
}

int kvZWP2PVNClient_UserLogin(const ZWP2PLoginInfo* info, int* huser) {
  if (!info || !huser) return Refuse("ZWP2PVNClient_UserLogin");
  const int result = ZWP2PVNClient_UserLogin(info, huser);
  PrintResultLine("ZWP2PVNClient_UserLogin", result);
  return result;
}

int kvZWP2PVNClient_TransferCGICommand(int huser, const char* command, int length,
                                       const char** reply, int* reply_length) {
  if (!reply || !reply_length) return Refuse("ZWP2PVNClient_TransferCGICommand");
  const int result = ZWP2PVNClient_TransferCGICommand(huser, command, length, reply, reply_length);
  PrintResultLine("ZWP2PVNClient_TransferCGICommand", result);
  return result;
}

int kvZWP2PVNClient_GetDeviceVideoQulityBlock(int huser, int channel,
                                              ZWP2PVideoQualityBlock* block) {
  if (!block) return Refuse("ZWP2PVNClient_GetDeviceVideoQulityBlock");
  const int result = ZWP2PVNClient_GetDeviceVideoQulityBlock(huser, channel, block);
  PrintResultLine("ZWP2PVNClient_GetDeviceVideoQulityBlock", result);
  return result;
}

int kvZWP2PVNClient_SetDeviceVideoQulityBlock(int huser, int channel,
                                              const ZWP2PVideoQualityBlock* block) {
  const int result = ZWP2PVNClient_SetDeviceVideoQulityBlock(huser, channel, block);
  PrintResultLine("ZWP2PVNClient_SetDeviceVideoQulityBlock", result);
  return result;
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

int kvZWP2PVNClient_StreamMediaCB(int64_t hStream, int huser, int view) {
  const std::shared_ptr<RenderMain> viewer = g_render_main.Get();
  if (!viewer) return KV_ERR_NO_VIEWER;
  const StreamIdentity id{StreamFamily::P2P, hStream, huser};
  SlotRegistration reg;
  if (!g_stream_registry.RegisterLive(id, view, *viewer, &reg)) return KV_ERR_NO_SLOT;

  LogTrace(kSeparator);
  LogTrace("hStream : %d, hash_key : %d", HandleLow32(hStream), HashKey(id));
  const int result =
      ZWP2PVNClient_StreamMediaCB(hStream, streamMediaCallback_p2p, IntUserData(huser));
  PrintResultLine("kvZWP2PVNClient_StreamMediaCB", result);
  return result;
}

int kvZWP2PVNClient_StreamMediaControl(int64_t hStream, int command) {
  const int result = ZWP2PVNClient_StreamMediaControl(hStream, command);
  PrintResultLine("ZWP2PVNClient_StreamMediaControl", result);
  return result;
}

int kvZWP2PVNClient_HistoryStreamCB(int64_t hStream, int huser, int slot) {
  const std::shared_ptr<RenderMain> viewer = g_render_main.Get();
  if (!viewer) return KV_ERR_NO_VIEWER;
  if (static_cast<unsigned>(slot) >= static_cast<unsigned>(RenderMain::kChannelSlotCount)) {
    return KV_ERR_NO_SLOT;
  }
  SlotRegistration reg;
  g_stream_registry.RegisterPlayback({StreamFamily::P2P, hStream, huser}, slot, *viewer, &reg);
  const int result =
      ZWP2PVNClient_HistoryStreamCB(hStream, historyStreamCallback_p2p, IntUserData(slot));
  PrintResultLine("ZWP2PVNClient_HistoryStreamCB", result);
  return result;
}
