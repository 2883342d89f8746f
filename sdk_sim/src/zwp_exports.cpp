// The ZWP2PVNClient SDK's functions over the simulated network.
#include <cstring>
#include <string>

#include "ZWP2PVNClient.h"
#include "p2p_services.h"
#include "sdk_calls.h"
#include "simulator.h"

using sdksim::Simulator;

namespace {

// The same object serves the VideoNetClient functions, so both SDKs write to one log and share the
// armed failures, holds and handle counter.
Simulator& sim() { return Simulator::get(); }

// A call on one login: arguments checked (valid), then the login looked up.
template <typename Body>
int loginCall(const char* function, int huser, const std::string& arguments, bool valid,
              Body&& body) {
  // The login number leads the logged arguments: huser 3 with arguments "0" is recorded as the
  // function name followed by "3 0".
  return sim().call(function, std::to_string(huser) + " " + arguments, [&](std::string&) {
    // Comes before the lookup, so a bad argument on an unknown login gives ZWP_ERR_ARGUMENT. The
    // bodies below rely on it: they use the caller's pointers without testing them again.
    if (!valid) return static_cast<int>(ZWP_ERR_ARGUMENT);
    auto login = sim().p2p.findLogin(huser);
    if (!login) return static_cast<int>(ZWP_ERR_HANDLE);
    return body(*login);
  });
}

}  // namespace

extern "C" {

int ZWP2PVNClient_Start(const ZWP2PStartParams* params) {
  return sim().call("ZWP2PVNClient_Start", params ? "" : "null", [&](std::string&) {
    if (!params) return static_cast<int>(ZWP_ERR_ARGUMENT);
    return sim().p2p.start();
  });
}

int ZWP2PVNClient_Stop(void) {
  // There is no probe to stop here, since the simulator's one probe is tied to the vnc instance.
  return sim().call("ZWP2PVNClient_Stop", "", [](std::string&) { return sim().p2p.stop(); });
}

// The name ends at the first "=": "mode=2" is logged as "mode", while setAttribute gets the whole
// text. Without an "=" strcspn returns the full length, so all of the text is logged.
int ZWP2PVNClient_SetAttribute(int huser, const char* attribute) {
  // Only the name is logged: a value may be a key or a password.
  std::string name = attribute ? std::string(attribute, std::strcspn(attribute, "=")) : "null";
  return loginCall("ZWP2PVNClient_SetAttribute", huser, name, attribute != nullptr,
                   [&](sdksim::Login& login) { return sdksim::setAttribute(login, attribute); });
}

int ZWP2PVNClient_UserLogin(const ZWP2PLoginInfo* info, int* huser) {
  // The fields can't be read through a null info, so the call is passed on as invalid with empty
  // credentials.
  if (!info)
    return sdksim::loginCall("ZWP2PVNClient_UserLogin", sim().p2p, "null", false, nullptr, "", "",
                             huser);
  const std::string id = sdksim::fieldText(info->device_id);
  const std::string user = sdksim::fieldText(info->user);
  // The qualified name picks the login path shared by both SDKs; the loginCall above needs a login
  // that already exists. The device is looked up by its id here, where VideoNetClient uses address
  // and port.
  return sdksim::loginCall(
      "ZWP2PVNClient_UserLogin", sim().p2p, id + " user=" + user, huser != nullptr,
      [&] { return sim().network.findById(id); }, user, sdksim::fieldText(info->password), huser);
}

int ZWP2PVNClient_TransferCGICommand(int huser, const char* command, int length, const char** reply,
                                     int* reply_length) {
  // Stops at the first NUL or at length, whichever comes first, so the command needs no
  // terminator: "abcd" with length 2 gives "ab", with length 10 "abcd". The copy is made before
  // the arguments are checked, so null or a length of zero or less gives an empty text.
  const std::string text = command && length > 0
                               ? std::string(command, strnlen(command, static_cast<size_t>(length)))
                               : std::string();
  // Length 0 is accepted and sends an empty command; a negative length or a missing output pointer
  // is refused. The quotes keep an empty command visible in the log.
  return loginCall("ZWP2PVNClient_TransferCGICommand", huser, "\"" + text + "\"",
                   command && length >= 0 && reply && reply_length, [&](sdksim::Login& login) {
                     return sdksim::cgiCommand(login, text, reply, reply_length);
                   });
}

int ZWP2PVNClient_GetDeviceVideoQulityBlock(int huser, int channel, ZWP2PVideoQualityBlock* block) {
  // Only the block pointer is checked here; the channel number goes to getQuality as it came.
  return loginCall("ZWP2PVNClient_GetDeviceVideoQulityBlock", huser, std::to_string(channel),
                   block != nullptr,
                   [&](sdksim::Login& login) { return sdksim::getQuality(login, channel, block); });
}

int ZWP2PVNClient_SetDeviceVideoQulityBlock(int huser, int channel,
                                            const ZWP2PVideoQualityBlock* block) {
  // The block is dereferenced inside the body, which runs only once the pointer has passed the
  // check.
  return loginCall(
      "ZWP2PVNClient_SetDeviceVideoQulityBlock", huser, std::to_string(channel), block != nullptr,
      [&](sdksim::Login& login) { return sdksim::setQuality(login, channel, *block); });
}

int ZWP2PVNClient_RealStreamConnect(int64_t* stream, int huser, const P2PConnectInfo* info) {
  // The stream type and channel fall back to 0 for null info, with the flag marking the call
  // invalid.
  return sdksim::connectCall("ZWP2PVNClient_RealStreamConnect", sim().p2p, stream, huser,
                             info != nullptr, info ? info->channel : 0,
                             info ? info->stream_type : 0);
}

int ZWP2PVNClient_StreamMediaCB(int64_t stream, P2PFrameCallback callback, void* user) {
  return sdksim::callbackCall("ZWP2PVNClient_StreamMediaCB", sim().p2p, stream, nullptr, callback,
                              user, false);
}

int ZWP2PVNClient_HistoryStreamCB(int64_t stream, P2PFrameCallback callback, void* user) {
  // Here the VideoNetClient callback's place is the null one; true marks the callback as the
  // playback one.
  return sdksim::callbackCall("ZWP2PVNClient_HistoryStreamCB", sim().p2p, stream, nullptr, callback,
                              user, true);
}

int ZWP2PVNClient_StreamMediaControl(int64_t stream, int command) {
  return sdksim::controlCall("ZWP2PVNClient_StreamMediaControl", sim().p2p, stream, command);
}

int ZWP2PVNClient_RealStreamDisconnect(int64_t stream) {
  return sdksim::disconnectCall("ZWP2PVNClient_RealStreamDisconnect", sim().p2p, stream);
}

}  // extern "C"
