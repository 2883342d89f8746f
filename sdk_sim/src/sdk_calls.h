// The functions that both SDKs share, argument checks and logging included; each SDK's
// export passes its own function name and instance.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "sdk_instance.h"

namespace sdksim {

// Finds the recorder (find gives null for none) and checks the user and password; valid is
// false when the caller passed a null record or handle address.
SIM_INTERNAL int loginCall(const char* function, SdkInstance& sdk, const std::string& arguments,
                           bool valid, const std::function<RecorderPtr()>& find,
                           const std::string& user, const std::string& password, int* huser);
// info_present is false when the caller's connect record was null.
SIM_INTERNAL int connectCall(const char* function, SdkInstance& sdk, int64_t* stream, int huser,
                             bool info_present, int channel, int stream_type);
SIM_INTERNAL int callbackCall(const char* function, SdkInstance& sdk, int64_t stream,
                              VideoNetFrameCallback vnc, P2PFrameCallback p2p, void* user,
                              bool playback);
SIM_INTERNAL int controlCall(const char* function, SdkInstance& sdk, int64_t stream, int command);
SIM_INTERNAL int disconnectCall(const char* function, SdkInstance& sdk, int64_t stream);

}  // namespace sdksim
