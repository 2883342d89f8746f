/*
 * Wraps the operations that both SDKs share: each function builds a text of its arguments and
 * gives it, with the function name and a lambda doing the work, to Simulator::call. Argument
 * checks sit inside the lambda, so refused calls take the same route as successful ones. The
 * lambda's result is the SDK return code, and login and connect add the new handle to the text
 * through extra.
 */
#include "sdk_calls.h"

#include <string>

#include "simulator.h"

namespace sdksim {

int loginCall(const char* function, SdkInstance& sdk, const std::string& arguments, bool valid,
              const std::function<RecorderPtr()>& find, const std::string& user,
              const std::string& password, int* huser) {
  return Simulator::get().call(function, arguments, [&](std::string& extra) {
    // The order of the checks decides which error a caller sees: a null argument is reported even
    // when the SDK is not started, and a missing recorder before a wrong password. The casts give
    // all returns the one type that a deduced lambda result needs.
    if (!valid) return static_cast<int>(kErrArgument);
    if (!sdk.started()) return static_cast<int>(kErrNotStarted);
    RecorderPtr recorder = find();
    if (!recorder) return static_cast<int>(kErrNoDevice);
    if (user != recorder->user || password != recorder->password)
      return static_cast<int>(kErrLogin);
    // login checks the started state again under its own lock, since a Stop can come in after the
    // check above.
    int rc = sdk.login(recorder, huser);
    // The handle is read only on success, as a refused login leaves *huser unwritten.
    if (rc == kOk) extra = " huser=" + std::to_string(*huser);
    return rc;
  });
}

int connectCall(const char* function, SdkInstance& sdk, int64_t* stream, int huser,
                bool info_present, int channel, int stream_type) {
  std::string args = "huser=" + std::to_string(huser);
  // Without a connect record the channel and type hold nothing from the caller, so they stay out
  // of the text.
  if (info_present)
    args += " channel=" + std::to_string(channel) + " type=" + std::to_string(stream_type);
  return Simulator::get().call(function, args, [&](std::string& extra) {
    if (!stream || !info_present) return static_cast<int>(kErrArgument);
    int rc = sdk.connect(stream, huser, channel, stream_type);
    if (rc == kOk) extra = " stream=" + std::to_string(*stream);
    return rc;
  });
}

int callbackCall(const char* function, SdkInstance& sdk, int64_t stream, VideoNetFrameCallback vnc,
                 P2PFrameCallback p2p, void* user, bool playback) {
  return Simulator::get().call(function, std::to_string(stream), [&](std::string&) {
    // One of the two callbacks is enough, as each SDK has its own type; with both null the call is
    // refused before the stream is looked up.
    if (!vnc && !p2p) return static_cast<int>(kErrArgument);
    return sdk.setCallback(stream, vnc, p2p, user, playback);
  });
}

int controlCall(const char* function, SdkInstance& sdk, int64_t stream, int command) {
  return Simulator::get().call(function, std::to_string(stream) + " " + std::to_string(command),
                               [&](std::string&) { return sdk.control(stream, command); });
}

int disconnectCall(const char* function, SdkInstance& sdk, int64_t stream) {
  return Simulator::get().call(function, std::to_string(stream),
                               [&](std::string&) { return sdk.disconnect(stream); });
}

}  // namespace sdksim
