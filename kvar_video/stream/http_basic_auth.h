// One HTTP GET with Basic authentication to port 80 of a recorder, through WinINet.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "win32.h"

// Bounds that keep a slow or hostile server from holding the caller or filling its memory.
struct HttpLimits {
  DWORD connect_ms = 3000;  // to establish the connection
  DWORD receive_ms = 5000;  // longest silence while waiting for the reply
  DWORD total_ms = 10000;   // after this no further body is read
  size_t max_body_bytes = 1 << 20;
};

// Returns the reply body whatever its HTTP status, or "" when the request fails (the failing
// stage and its error code go to the standard error stream). Redirects are not followed.
// The credentials are wiped from our buffers before the call returns.
std::string HttpGetBasicAuth(const std::string& server, const std::string& path,
                             std::string_view user, std::string_view password,
                             const HttpLimits& limits = HttpLimits());
