// What the soak hosts share: their PASS/FAIL lines, figures of /proc/self/status, and the login
// blocks of a simulated recorder.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "VideoNetClient.h"
#include "ZWP2PVNClient.h"
#include "sdk_sim_control.h"

namespace soak {

// Checks that failed so far; the hosts exit non-zero when any did.
inline int g_failures = 0;

inline void Check(bool ok, const std::string& what) {
  std::printf("%s %s\n", ok ? "PASS" : "FAIL", what.c_str());
  std::fflush(stdout);
  if (!ok) ++g_failures;
}

// A value of /proc/self/status ("VmRSS", "VmHWM" in KiB, "Threads"), or -1.
inline long ProcStatus(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(key);
  while (std::getline(in, line)) {
    if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':') {
      return std::atol(line.c_str() + n + 1);
    }
  }
  return -1;
}

inline VideoNetLoginInfo VncLogin(const SdkSimRecorder& rec) {
  VideoNetLoginInfo login{};
  std::snprintf(login.address, sizeof(login.address), "%s", rec.address);
  login.port = rec.port;
  std::snprintf(login.user, sizeof(login.user), "%s", rec.user);
  std::snprintf(login.password, sizeof(login.password), "%s", rec.password);
  return login;
}

inline ZWP2PLoginInfo P2PLogin(const SdkSimRecorder& rec) {
  ZWP2PLoginInfo login{};
  std::snprintf(login.device_id, sizeof(login.device_id), "%s", rec.device_id);
  std::snprintf(login.user, sizeof(login.user), "%s", rec.user);
  std::snprintf(login.password, sizeof(login.password), "%s", rec.password);
  return login;
}

}  // namespace soak
