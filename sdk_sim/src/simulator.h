// The simulated network as one process-wide object: its settings, logs and the two SDKs.
#pragma once

#include <optional>
#include <string>

#include "call_log.h"
#include "device_probe.h"
#include "fail_points.h"
#include "handle_counter.h"
#include "hold_points.h"
#include "loop_cache.h"
#include "network.h"
#include "sdk_instance.h"

namespace sdksim {

class SIM_INTERNAL Simulator {
 public:
  static Simulator& get();
  ~Simulator();

  // Runs one SDK call: a held call waits first; an armed failure replaces it; either way one
  // log line records it.
  template <typename Body>
  int call(const char* function, const std::string& arguments, Body&& body) {
    holds.pass(function);
    int result;
    std::string extra;
    if (std::optional<int> armed = fails.take(function))
      result = *armed, extra = " (armed)";
    else
      result = body(extra);
    log.add(std::string(function) + (arguments.empty() ? "" : " ") + arguments + " -> " +
            std::to_string(result) + extra);
    return result;
  }
  void control(const std::string& line) { log.add("control " + line); }

  void reset();

  // Declared in the order of construction; destroyed the other way round, the SDKs first.
  CallLog log;
  FailPoints fails;
  HoldPoints holds;
  Network network;
  LoopCache loops;
  DeliveryContext delivery{loops};
  HandleCounter handles;
  SdkInstance vnc{SdkKind::Vnc, delivery, handles};
  SdkInstance p2p{SdkKind::P2p, delivery, handles};
  DeviceProbe probe{network, &vnc};

 private:
  Simulator() = default;
};

// Text of a fixed-size field, or empty when it is not terminated inside it.
template <size_t N>
std::string fieldText(const char (&field)[N]) {
  size_t n = 0;
  while (n < N && field[n] != '\0') ++n;
  return n == N ? std::string() : std::string(field, n);
}

}  // namespace sdksim
