// Visibility of the simulator's internal classes: the two SDK libraries call into libsdk_sim,
// so what they use is exported from it (but not declared in any public header).
#pragma once

#if defined(_WIN32)
#if defined(SDK_SIM_BUILDING)
#define SIM_INTERNAL __declspec(dllexport)
#else
#define SIM_INTERNAL __declspec(dllimport)
#endif
#else
#define SIM_INTERNAL __attribute__((visibility("default")))
#endif

namespace sdksim {

// Result codes shared by both SDKs (their headers give the same values their own names).
enum Result : int {
  kOk = 0,
  kErrNotStarted = -1,
  kErrArgument = -2,
  kErrHandle = -3,
  kErrLogin = -4,
  kErrNoDevice = -5,
  kErrChannel = -6,
  kErrBusy = -7,
  kErrInCallback = -8,
  kErrUnsupported = -9,
  kErrEncoder = -10,
  kErrStreamLimit = -11,  // SDK_SIM_ERR_STREAM_LIMIT
};

enum class SdkKind { Vnc = 1, P2p = 2 };

}  // namespace sdksim
