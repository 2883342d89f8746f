// The VideoNetClient SDK's functions over the simulated network.
#include <string>

#include "VideoNetClient.h"
#include "sdk_calls.h"
#include "simulator.h"

using sdksim::Simulator;

namespace {

Simulator& sim() { return Simulator::get(); }

}  // namespace

extern "C" {

int VideoNetClient_Start(void) {
  return sim().call("VideoNetClient_Start", "", [](std::string&) { return sim().vnc.start(); });
}

int VideoNetClient_Stop(void) {
  // An armed failure replaces the whole body, so a Stop made to fail that way leaves the probe and
  // the streams running.
  return sim().call("VideoNetClient_Stop", "", [](std::string&) {
    // Tested before anything is stopped, so a refused call leaves the probe and the streams as
    // they were.
    if (sdksim::callbackOwner() == &sim().vnc) return static_cast<int>(VNC_ERR_IN_CALLBACK);
    // The probe holds a pointer to the vnc instance and goes first, as in Simulator::reset and the
    // destructor. Its own result is dropped; the caller gets that of vnc.stop().
    sim().probe.stop();
    return sim().vnc.stop();
  });
}

int VideoNetClient_UserLogin(const VideoNetLoginInfo* info, int* huser) {
  // Null info still goes through the shared login path, marked invalid, because its fields can't
  // be read for the arguments below.
  if (!info)
    return sdksim::loginCall("VideoNetClient_UserLogin", sim().vnc, "null", false, nullptr, "", "",
                             huser);
  // A field with no NUL inside its fixed size comes back as an empty string, so nothing past its
  // end is read.
  const std::string address = sdksim::fieldText(info->address);
  const std::string user = sdksim::fieldText(info->user);
  return sdksim::loginCall(
      "VideoNetClient_UserLogin", sim().vnc,
      address + ":" + std::to_string(info->port) + " user=" + user, huser != nullptr,
      [&] { return sim().network.findByAddress(address, info->port); }, user,
      sdksim::fieldText(info->password), huser);
}

int VideoNetClient_RealStreamConnect(int64_t* stream, int huser, const StreamConnectInfo* info) {
  // Null info is passed as channel 0 and stream type 0; the flag before them is what tells it from
  // a real request for channel 0.
  return sdksim::connectCall("VideoNetClient_RealStreamConnect", sim().vnc, stream, huser,
                             info != nullptr, info ? info->channel : 0,
                             info ? info->stream_type : 0);
}

int VideoNetClient_StreamMediaCB(int64_t stream, VideoNetFrameCallback callback, void* user) {
  return sdksim::callbackCall("VideoNetClient_StreamMediaCB", sim().vnc, stream, callback, nullptr,
                              user, false);
}

int VideoNetClient_HistoryStreamCB(int64_t stream, VideoNetFrameCallback callback, void* user) {
  // Differs from the live variant in the last argument, true for playback. The null is the place
  // of the P2P callback, which has a different type.
  return sdksim::callbackCall("VideoNetClient_HistoryStreamCB", sim().vnc, stream, callback,
                              nullptr, user, true);
}

int VideoNetClient_StreamMediaControl(int64_t stream, int command) {
  return sdksim::controlCall("VideoNetClient_StreamMediaControl", sim().vnc, stream, command);
}

int VideoNetClient_RealStreamDisconnect(int64_t stream) {
  return sdksim::disconnectCall("VideoNetClient_RealStreamDisconnect", sim().vnc, stream);
}

int VideoNetClient_DeviceProbeStartV2(const VideoNetProbeParams* params,
                                      VideoNetProbeCallback callback) {
  // Built before the body has checked params, so null needs its own text. Ports 8000 and 8001 give
  // the log line "VideoNetClient_DeviceProbeStartV2 8000 8001 -> 0" on success.
  std::string args =
      params ? std::to_string(params->listen_port) + " " + std::to_string(params->reply_port)
             : std::string("null");
  return sim().call("VideoNetClient_DeviceProbeStartV2", args, [&](std::string&) {
    // Arguments are judged before the SDK's state: a zero port on an SDK that was not started
    // gives VNC_ERR_ARGUMENT, not VNC_ERR_NOT_STARTED.
    if (!params || !callback || params->listen_port == 0 || params->reply_port == 0)
      return static_cast<int>(VNC_ERR_ARGUMENT);
    if (!sim().vnc.started()) return static_cast<int>(VNC_ERR_NOT_STARTED);
    return sim().probe.start(callback);
  });
}

int VideoNetClient_DeviceProbeStopV2(void) {
  return sim().call("VideoNetClient_DeviceProbeStopV2", "",
                    [](std::string&) { return sim().probe.stop(); });
}

}  // extern "C"
