#include "http_basic_auth.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host_name.h"

namespace {

void Wipe(std::vector<char>& buffer) {
  volatile char* p = buffer.data();
  for (size_t i = 0; i < buffer.size(); ++i) p[i] = 0;
}

void ReportFailure(const char* stage, DWORD code) {
  std::fprintf(stderr, "%s failed. Error: %lu\n", stage, static_cast<unsigned long>(code));
}

using Clock = std::chrono::steady_clock;

void SetTimeout(HINTERNET handle, DWORD option, DWORD ms) {
  InternetSetOptionA(handle, option, &ms, sizeof(ms));
}

// The stage's own limit, shortened to what is left of the whole exchange (at least 1 ms).
DWORD Bounded(DWORD stage_ms, Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (left <= 1) return 1;
  return left < static_cast<long long>(stage_ms) ? static_cast<DWORD>(left) : stage_ms;
}

// "Authorization: Basic " and the Base64 of user ":" password, NUL-terminated, in one buffer
// sized up front so no copy of the secret is left behind by a reallocation. Empty on failure.
std::vector<char> BasicAuthorizationHeader(std::string_view user, std::string_view password) {
  std::vector<char> plain(user.size() + 1 + password.size());
  if (!user.empty()) std::memcpy(plain.data(), user.data(), user.size());
  plain[user.size()] = ':';
  if (!password.empty())
    std::memcpy(plain.data() + user.size() + 1, password.data(), password.size());

  static const char kPrefix[] = "Authorization: Basic ";
  const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
  DWORD encoded = 0;
  std::vector<char> header;
  if (CryptBinaryToStringA(reinterpret_cast<const BYTE*>(plain.data()),
                           static_cast<DWORD>(plain.size()), flags, nullptr, &encoded)) {
    header.assign(sizeof(kPrefix) - 1 + encoded, '\0');
    std::memcpy(header.data(), kPrefix, sizeof(kPrefix) - 1);
    if (!CryptBinaryToStringA(reinterpret_cast<const BYTE*>(plain.data()),
                              static_cast<DWORD>(plain.size()), flags,
                              header.data() + sizeof(kPrefix) - 1, &encoded)) {
      Wipe(header);
      header.clear();
    }
  }
  Wipe(plain);
  return header;
}

// The handles opened so far, closed request first, then the connection, then the root.
struct OpenHandles {
  HINTERNET root = nullptr;
  HINTERNET connection = nullptr;
  HINTERNET request = nullptr;
  OpenHandles() = default;
  OpenHandles(const OpenHandles&) = delete;
  OpenHandles& operator=(const OpenHandles&) = delete;
  ~OpenHandles() {
    if (request) InternetCloseHandle(request);
    if (connection) InternetCloseHandle(connection);
    if (root) InternetCloseHandle(root);
  }
};

}  // namespace

std::string HttpGetBasicAuth(const std::string& server, const std::string& path,
                             std::string_view user, std::string_view password,
                             const HttpLimits& limits) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(limits.total_ms);
  OpenHandles h;
  h.root = InternetOpenA("MyAgent", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  if (!h.root) {
    ReportFailure("InternetOpen", GetLastError());
    return "";
  }
  // Set on the root handle, the time-outs reach the connection and the request made from it.
  SetTimeout(h.root, INTERNET_OPTION_CONNECT_TIMEOUT, Bounded(limits.connect_ms, deadline));
  SetTimeout(h.root, INTERNET_OPTION_SEND_TIMEOUT, Bounded(limits.receive_ms, deadline));
  SetTimeout(h.root, INTERNET_OPTION_RECEIVE_TIMEOUT, Bounded(limits.receive_ms, deadline));

  // The server names the host and nothing more; a text that would name a port, a user, a path
  // or a header is refused before any connection is attempted.
  const bool plain_host = IsPlainHostName(server);
  if (plain_host) {
    h.connection = InternetConnectA(h.root, server.c_str(), INTERNET_DEFAULT_HTTP_PORT, nullptr,
                                    nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  }
  if (!h.connection) {
    ReportFailure("InternetConnect", plain_host ? GetLastError() : ERROR_INTERNET_INVALID_URL);
    return "";
  }

  LPCSTR accept_types[] = {"*/*", nullptr};
  h.request = HttpOpenRequestA(h.connection, "GET", path.c_str(), nullptr, nullptr, accept_types,
                               INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_AUTO_REDIRECT, 0);
  if (!h.request) {
    ReportFailure("HttpOpenRequest", GetLastError());
    return "";
  }

  std::vector<char> header = BasicAuthorizationHeader(user, password);
  const BOOL sent = !header.empty() &&
                    HttpSendRequestA(h.request, header.data(),
                                     static_cast<DWORD>(std::strlen(header.data())), nullptr, 0);
  const DWORD send_error = header.empty() ? ERROR_NOT_ENOUGH_MEMORY : GetLastError();
  Wipe(header);
  if (!sent) {
    ReportFailure("HttpSendRequest", send_error);
    return "";
  }

  // Each chunk is cut at its first NUL; a failed read ends the body where it stands.
  std::string body;
  char buffer[2048];
  while (body.size() < limits.max_body_bytes && Clock::now() < deadline) {
    SetTimeout(h.request, INTERNET_OPTION_RECEIVE_TIMEOUT, Bounded(limits.receive_ms, deadline));
    DWORD n = 0;
    if (!InternetReadFile(h.request, buffer, sizeof(buffer) - 1, &n) || n == 0) break;
    buffer[n] = '\0';
    body.append(buffer, std::strlen(buffer));
  }
  if (body.size() > limits.max_body_bytes) body.resize(limits.max_body_bytes);
  return body;
}
