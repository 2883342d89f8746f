// WinINet subset over libcurl's multi interface, driven on the caller's thread.
// A request handle owns one transfer: HttpSendRequestA runs it until the final reply's headers
// have arrived, InternetReadFile runs it until body bytes are buffered. The transfer pauses
// while too much is unread, so a large reply never piles up in memory here.
#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "last_error.h"
#include "win32.h"

namespace {

using Clock = std::chrono::steady_clock;

// As a receive time-out this value switches off the deadline check in Drive(), which then waits in
// slices for as long as the transfer lasts.
constexpr DWORD kInfinite = 0xffffffff;
// The gap between the two marks keeps the transfer from flipping between paused and running on
// each small read: it stops at 256 KiB unread and starts again only once less than 64 KiB is left.
constexpr size_t kPauseAtUnread = 256 * 1024;
constexpr size_t kResumeBelowUnread = 64 * 1024;
// Upper bound for one wait in Drive(), so a receive time-out changed from another thread is
// noticed within about 100 ms even on a silent connection.
constexpr int kPollSliceMs = 100;

struct Timeouts {
  DWORD connect_ms = 60000;
  DWORD send_ms = 30000;  // kept for InternetSetOptionA; the reply wait covers the sending too
  DWORD receive_ms = 30000;
};

// Each value is set by exactly one constructor below, and Lookup() relies on that when it casts a
// handle to its concrete type.
enum class Kind { kRoot, kConnect, kRequest };

struct InetHandle {
  InetHandle(Kind k, const Timeouts& t) : kind(k), timeouts_(t) {}
  virtual ~InetHandle() = default;
  const Kind kind;

  // Options may be set from any thread, also while a call runs on the handle; a handle made
  // from this one starts with a copy of them.
  Timeouts timeouts() const {
    std::lock_guard<std::mutex> lock(option_mutex_);
    return timeouts_;
  }
  void SetTimeout(DWORD option, DWORD ms) {
    std::lock_guard<std::mutex> lock(option_mutex_);
    if (option == INTERNET_OPTION_CONNECT_TIMEOUT) timeouts_.connect_ms = ms;
    if (option == INTERNET_OPTION_SEND_TIMEOUT) timeouts_.send_ms = ms;
    if (option == INTERNET_OPTION_RECEIVE_TIMEOUT) timeouts_.receive_ms = ms;
  }

 private:
  // Separate from Request::call_mutex, so setting an option never has to wait for a send or read
  // that may block for a long time.
  mutable std::mutex option_mutex_;
  Timeouts timeouts_;
};

// What a child handle keeps of its parents, so closing a parent first leaves it usable.
struct Target {
  std::string agent;
  DWORD access_type = INTERNET_OPEN_TYPE_PRECONFIG;
  std::string proxy;
  std::string server;
  INTERNET_PORT port = INTERNET_DEFAULT_HTTP_PORT;
};

struct Session : InetHandle {
  Session() : InetHandle(Kind::kRoot, Timeouts()) {}
  // Not changed once the session is registered, which is why Connection can copy it without a
  // lock.
  Target target;  // without server and port
};

struct Connection : InetHandle {
  Connection(const Session& s) : InetHandle(Kind::kConnect, s.timeouts()), target(s.target) {}
  Target target;
};

// Header texts may hold credentials: they are cleared before their memory is given back.
void Wipe(char* text, size_t n) {
  // Writes through a volatile pointer must be carried out; plain stores into memory about to be
  // freed could be optimised away.
  volatile char* c = text;
  for (size_t i = 0; i < n; ++i) c[i] = 0;
}

void WipeSlist(curl_slist* list) {
  for (curl_slist* p = list; p; p = p->next) Wipe(p->data, std::strlen(p->data));
}

struct Request : InetHandle {
  Request(const Connection& c) : InetHandle(Kind::kRequest, c.timeouts()), target(c.target) {}
  // The order matters. The easy handle leaves the multi handle before either is cleaned up, and
  // the URL and header list go last because curl only borrows both while the easy handle exists.
  ~Request() override {
    if (multi && easy) curl_multi_remove_handle(multi, easy);
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
    if (url) curl_url_cleanup(url);
    WipeSlist(headers);
    curl_slist_free_all(headers);
  }

  std::mutex call_mutex;  // one send or read at a time on this handle
  Target target;
  std::string verb, path, query, version;
  std::vector<std::string> accept_types;
  DWORD flags = 0;

  // Owned by this object and null until Prepare() runs, so a request that was opened but never
  // sent has nothing to release.
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  CURLU* url = nullptr;
  curl_slist* headers = nullptr;

  // Transfer state, written by the curl callbacks inside Drive().
  bool sent = false;
  // InternetReadFile refuses to work until this is true, which also guarantees that Prepare() has
  // succeeded and the curl handles exist.
  bool send_ok = false;
  bool connected = false;
  bool headers_done = false;
  bool finished = false;
  bool paused = false;
  CURLcode result = CURLE_OK;
  // Zero means none. It is also set when Prepare() fails, and InternetReadFile reports it ahead of
  // the curl result.
  DWORD failure = 0;  // a failure of ours (time-out) that ends the transfer
  // Status and Location flag of the header block being received; each new status line resets them,
  // so a redirect's values don't leak into the reply that follows it.
  long block_status = 0;
  bool block_has_location = false;
  Clock::time_point connected_at;
  Clock::time_point last_progress;
  // Bytes before unread_pos have already been handed to the caller; the rest are waiting.
  // unread_pos never exceeds unread.size(), so Unread() cannot wrap below zero.
  std::string unread;
  size_t unread_pos = 0;

  size_t Unread() const { return unread.size() - unread_pos; }
};

// The map holds one reference per open handle and each running call holds another, so closing a
// handle during a call does not free it under that call.
struct Registry {
  std::mutex mutex;
  std::unordered_map<const void*, std::shared_ptr<InetHandle>> handles;
};

Registry& Handles() {
  static Registry* registry = new Registry;  // never destroyed: handles may be closed at unload
  return *registry;
}

HINTERNET Register(std::shared_ptr<InetHandle> handle) {
  Registry& r = Handles();
  std::lock_guard<std::mutex> lock(r.mutex);
  // The address is taken before the pointer is moved into the map. It serves as both the key and
  // the HINTERNET value, and stays unique while the entry exists.
  const void* key = handle.get();
  r.handles[key] = std::move(handle);
  return const_cast<void*>(key);
}

// The live handle of that value and kind, or null with the last-error code set.
template <typename T>
std::shared_ptr<T> Lookup(HINTERNET h, Kind kind) {
  Registry& r = Handles();
  std::lock_guard<std::mutex> lock(r.mutex);
  // The value is only compared as a key and never dereferenced here, so a closed or made-up handle
  // ends in an error code rather than a bad memory access.
  auto it = r.handles.find(h);
  if (it == r.handles.end()) {
    platform_detail::SetLastErrorCode(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (it->second->kind != kind) {
    platform_detail::SetLastErrorCode(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return nullptr;
  }
  return std::static_pointer_cast<T>(it->second);
}

BOOL Fail(DWORD code) {
  platform_detail::SetLastErrorCode(code);
  return FALSE;
}

HINTERNET FailNull(DWORD code) {
  platform_detail::SetLastErrorCode(code);
  return nullptr;
}

// Callers test for CURLE_OK first; passed in here it would fall to the default and come out as an
// internal error.
DWORD ErrorOf(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
      return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
      return ERROR_INTERNET_TIMEOUT;
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      return ERROR_INTERNET_CONNECTION_RESET;
    case CURLE_PARTIAL_FILE:
      return ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_TOO_MANY_REDIRECTS:
      return ERROR_HTTP_REDIRECT_FAILED;
    case CURLE_URL_MALFORMAT:
      return ERROR_INTERNET_INVALID_URL;
    case CURLE_OUT_OF_MEMORY:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_INTERNET_INTERNAL_ERROR;
  }
}

bool HasUrlUnsafeByte(const char* s) {
  for (; *s; ++s) {
    // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed and
    // would be caught by the <= 0x20 test. As written they pass.
    const unsigned char c = static_cast<unsigned char>(*s);
    // Spaces and control bytes would break up the request line, and '#' would begin a fragment,
    // which is not part of what is sent to a server.
    if (c <= 0x20 || c == 0x7f || c == '#') return true;
  }
  return false;
}

bool IsRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// curl calls this once per header line, the status line and the closing blank line included.
// Returning anything but n would make curl abort the transfer.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  Request& r = *static_cast<Request*>(user);
  const size_t n = size * count;
  r.last_progress = Clock::now();
  if (n >= 5 && std::memcmp(data, "HTTP/", 5) == 0) {
    const char* space = static_cast<const char*>(std::memchr(data, ' ', n));
    // For "HTTP/1.1 404 Not Found" the number after the first space is parsed, giving 404; a
    // status line without a space counts as 0.
    r.block_status = space ? std::strtol(space + 1, nullptr, 10) : 0;
    r.block_has_location = false;
  } else if (n >= 9 && strncasecmp(data, "Location:", 9) == 0) {
    r.block_has_location = true;
  } else if ((n == 2 && data[0] == '\r') || (n == 1 && data[0] == '\n')) {
    // End of one header block: interim replies and redirects that curl follows are not final.
    const bool interim = r.block_status >= 100 && r.block_status < 200;
    // A 100 block, or a 302 with Location while redirects are on, leaves headers_done false and
    // the send goes on waiting. A 304, a 302 without Location, or a 302 with
    // INTERNET_FLAG_NO_AUTO_REDIRECT ends the wait.
    const bool followed = !(r.flags & INTERNET_FLAG_NO_AUTO_REDIRECT) &&
                          IsRedirect(r.block_status) && r.block_has_location;
    if (!interim && !followed) r.headers_done = true;
  }
  return n;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  Request& r = *static_cast<Request*>(user);
  const size_t n = size * count;
  r.last_progress = Clock::now();
  // The check comes before the append, so the buffer can pass the mark by one chunk: with 255 KiB
  // unread a 16 KiB chunk is still taken, and the next one is refused.
  if (r.Unread() >= kPauseAtUnread) {
    r.paused = true;
    return CURL_WRITEFUNC_PAUSE;  // curl keeps these bytes and hands them over again later
  }
  // Consumed bytes are dropped only when they make up at least half of the buffer. With 100000
  // bytes and unread_pos 60000, the last 40000 move to the front; waiting for that point avoids
  // shifting the data after every small read.
  if (r.unread_pos > 0 && r.unread_pos >= r.unread.size() / 2) {
    r.unread.erase(0, r.unread_pos);
    r.unread_pos = 0;
  }
  r.unread.append(data, n);
  return n;
}

// Called once the connection stands: from now on the receive time-out applies.
int OnConnected(void* user, char*, char*, int, int) {
  Request& r = *static_cast<Request*>(user);
  r.connected = true;
  // curl calls this again before the request for each redirect it follows, so every hop gets a
  // fresh reply wait.
  r.connected_at = r.last_progress = Clock::now();
  return CURL_PREREQFUNC_OK;
}

enum class DriveResult { kReady, kFinished, kTimedOut };

// What the receive time-out measures: the whole wait for the reply's headers from the moment
// the connection stands (a server trickling header lines cannot stretch it), or, for body
// reads, the silence since the last bytes arrived.
enum class Wait { kForReply, kForData };

// Runs the transfer on this thread until ready() holds, the transfer ends, or the receive
// time-out passes (the connect itself is bounded by curl's connect time-out).
template <typename Ready>
DriveResult Drive(Request& r, Wait wait, Ready ready) {
  // Time the caller spent between two reads must not count as silence from the server, so the
  // clock starts anew with each call.
  r.last_progress = Clock::now();
  for (;;) {
    // Both tests run before and after curl works, ready first: a short reply can deliver its
    // headers and finish in a single perform, and that must count as ready. The outcome stays in
    // r.result for a later read.
    if (ready()) return DriveResult::kReady;
    if (r.finished) return DriveResult::kFinished;
    int running = 0;
    if (curl_multi_perform(r.multi, &running) != CURLM_OK) {
      // A failing multi handle produces no completion message, so the end is recorded here;
      // ErrorOf() turns this result into an internal error.
      r.finished = true;
      r.result = CURLE_FAILED_INIT;
    }
    int queued = 0;
    // The queue has to be drained here because completion is reported only through these messages,
    // not by the return value of curl_multi_perform.
    while (CURLMsg* msg = curl_multi_info_read(r.multi, &queued)) {
      if (msg->msg == CURLMSG_DONE) {
        r.finished = true;
        r.result = msg->data.result;
      }
    }
    if (ready()) return DriveResult::kReady;
    if (r.finished) return DriveResult::kFinished;
    int wait_ms = kPollSliceMs;
    const DWORD receive_ms = r.timeouts().receive_ms;
    // Until OnConnected has run, only curl's connect time-out limits the wait.
    if (r.connected && receive_ms != kInfinite) {
      const Clock::time_point since = wait == Wait::kForReply ? r.connected_at : r.last_progress;
      const auto waited =
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since);
      const long left = static_cast<long>(receive_ms) - waited.count();
      if (left <= 0) return DriveResult::kTimedOut;
      // With a 30000 ms limit and 29950 ms gone, 50 ms are left and the wait is cut to that
      // instead of a full slice.
      wait_ms = static_cast<int>(std::min<long>(left, kPollSliceMs));
    }
    // Returns early on socket activity. Unlike curl_multi_wait it also sleeps when curl has no
    // socket to watch, so the loop does not spin.
    curl_multi_poll(r.multi, nullptr, 0, wait_ms, nullptr);
  }
}

// Stops a transfer that we give up on; later reads report the failure.
void Abandon(Request& r, DWORD code) {
  // Taking the easy handle out stops the transfer at once. Setting finished then keeps
  // InternetReadFile from driving it again.
  curl_multi_remove_handle(r.multi, r.easy);
  r.finished = true;
  r.failure = code;
}

std::vector<std::string> HeaderLines(LPCSTR headers, DWORD length) {
  std::vector<std::string> lines;
  if (!headers) return lines;
  // A length of -1 marks a null-terminated text; any other value is taken as the exact byte count.
  const size_t n = length == static_cast<DWORD>(-1) ? std::strlen(headers) : length;
  size_t start = 0;
  while (start < n) {
    size_t end = start;
    while (end < n && headers[end] != '\r' && headers[end] != '\n' && headers[end] != '\0') ++end;
    // Empty pieces are skipped, which handles CRLF: "A: 1\r\nB: 2" gives "A: 1", then nothing
    // between \r and \n, then "B: 2".
    if (end > start) lines.emplace_back(headers + start, end - start);
    start = end + 1;
  }
  return lines;
}

// Builds the curl handles and options and adds the transfer to the multi handle; no network
// traffic happens until Drive(). On failure, whatever was created stays in the request for its
// destructor to free.
bool Prepare(Request& r, LPCSTR extra_headers, DWORD extra_length, DWORD& error) {
  error = ERROR_INTERNET_INTERNAL_ERROR;
  r.easy = curl_easy_init();
  r.multi = curl_multi_init();
  r.url = curl_url();
  if (!r.easy || !r.multi || !r.url) return false;

  // The URL is put together from its parts, so no part can change another.
  const std::string port = std::to_string(r.target.port);
  std::string host = r.target.server;
  // An IPv6 literal needs brackets in a URL: "::1" becomes "[::1]". host is never empty here,
  // since InternetConnectA rejects an empty server name.
  if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
  if (curl_url_set(r.url, CURLUPART_SCHEME, "http", 0) != CURLUE_OK ||
      curl_url_set(r.url, CURLUPART_HOST, host.c_str(), 0) != CURLUE_OK ||
      curl_url_set(r.url, CURLUPART_PORT, port.c_str(), 0) != CURLUE_OK ||
      curl_url_set(r.url, CURLUPART_PATH, r.path.c_str(), 0) != CURLUE_OK ||
      (!r.query.empty() && curl_url_set(r.url, CURLUPART_QUERY, r.query.c_str(), 0) != CURLUE_OK)) {
    error = ERROR_INTERNET_INVALID_URL;
    return false;
  }

  CURL* e = r.easy;
  curl_easy_setopt(e, CURLOPT_CURLU, r.url);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http");
  // A redirect to any other scheme, https included, fails the transfer with
  // CURLE_UNSUPPORTED_PROTOCOL, which ErrorOf() reports as an invalid server response.
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http");
  // Keeps curl from using signals for its time-outs, which would disturb a program with several
  // threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  const Target& s = r.target;
  if (!s.agent.empty()) curl_easy_setopt(e, CURLOPT_USERAGENT, s.agent.c_str());
  // An empty proxy string forces a direct connection, even if proxy environment variables are set.
  // With the preconfigured type the option stays unset and curl consults those variables.
  if (s.access_type == INTERNET_OPEN_TYPE_DIRECT) curl_easy_setopt(e, CURLOPT_PROXY, "");
  if (s.access_type == INTERNET_OPEN_TYPE_PROXY)
    curl_easy_setopt(e, CURLOPT_PROXY, s.proxy.c_str());
  curl_easy_setopt(e, CURLOPT_HTTP_VERSION,
                   r.version == "HTTP/1.0" ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
  if (r.verb == "GET") {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else if (r.verb == "HEAD") {
    // Tells curl to expect no body. Sending HEAD merely as a custom verb would leave it waiting
    // for the bytes that Content-Length announces.
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.verb.c_str());
  }
  if (!(r.flags & INTERNET_FLAG_NO_AUTO_REDIRECT)) {
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    // An eleventh redirect ends the transfer before headers_done is set, so the send fails with
    // ERROR_HTTP_REDIRECT_FAILED.
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
  }
  const DWORD connect_ms = r.timeouts().connect_ms;
  if (connect_ms != kInfinite) {
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect_ms));
  }

  // WinINet sends only the accept types it was given; curl would add its own otherwise.
  std::string accept = "Accept:";
  for (size_t i = 0; i < r.accept_types.size(); ++i) {
    accept += (i == 0 ? " " : ", ") + r.accept_types[i];
  }
  r.headers = curl_slist_append(r.headers, accept.c_str());
  bool appended = true;
  for (std::string& line : HeaderLines(extra_headers, extra_length)) {
    // A failed append returns null and leaves the old list intact, so r.headers is kept for the
    // destructor. The loop still runs on after a failure so that the remaining line copies are
    // wiped too.
    curl_slist* grown = appended ? curl_slist_append(r.headers, line.c_str()) : nullptr;
    if (grown) r.headers = grown;
    appended = grown != nullptr;
    Wipe(line.data(), line.size());
  }
  if (!appended) return false;
  // curl does not copy the list; it has to stay alive and unchanged in r.headers until the
  // transfer is over.
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, r.headers);

  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &r);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &r);
  curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, OnConnected);
  curl_easy_setopt(e, CURLOPT_PREREQDATA, &r);
  if (curl_multi_add_handle(r.multi, e) != CURLM_OK) return false;
  return true;
}

}  // namespace

extern "C" {

HINTERNET WINAPI InternetOpenA(LPCSTR lpszAgent, DWORD dwAccessType, LPCSTR lpszProxy,
                               LPCSTR /*lpszProxyBypass*/, DWORD /*dwFlags*/) {
  static std::once_flag curl_ready;
  static CURLcode curl_init = CURLE_OK;
  // Concurrent first callers wait here until the one initialisation is done. A failed result is
  // remembered, so later calls fail as well.
  std::call_once(curl_ready, [] { curl_init = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (curl_init != CURLE_OK) return FailNull(ERROR_INTERNET_INTERNAL_ERROR);
  if (dwAccessType == INTERNET_OPEN_TYPE_PROXY && (!lpszProxy || !*lpszProxy)) {
    return FailNull(ERROR_INVALID_PARAMETER);
  }
  auto session = std::make_shared<Session>();
  session->target.agent = lpszAgent ? lpszAgent : "";
  session->target.access_type = dwAccessType;
  if (dwAccessType == INTERNET_OPEN_TYPE_PROXY) session->target.proxy = lpszProxy;
  return Register(std::move(session));
}

HINTERNET WINAPI InternetConnectA(HINTERNET hInternet, LPCSTR lpszServerName,
                                  INTERNET_PORT nServerPort, LPCSTR /*lpszUserName*/,
                                  LPCSTR /*lpszPassword*/, DWORD dwService, DWORD /*dwFlags*/,
                                  DWORD_PTR /*dwContext*/) {
  auto session = Lookup<Session>(hInternet, Kind::kRoot);
  if (!session) return nullptr;
  if (!lpszServerName || !*lpszServerName || dwService != INTERNET_SERVICE_HTTP) {
    return FailNull(ERROR_INVALID_PARAMETER);
  }
  // Copies the session's target and current time-outs; options set on the session afterwards don't
  // reach this connection.
  auto connection = std::make_shared<Connection>(*session);
  connection->target.server = lpszServerName;
  connection->target.port =
      nServerPort == INTERNET_INVALID_PORT_NUMBER ? INTERNET_DEFAULT_HTTP_PORT : nServerPort;
  return Register(std::move(connection));
}

HINTERNET WINAPI HttpOpenRequestA(HINTERNET hConnect, LPCSTR lpszVerb, LPCSTR lpszObjectName,
                                  LPCSTR lpszVersion, LPCSTR /*lpszReferrer*/,
                                  LPCSTR* lplpszAcceptTypes, DWORD dwFlags,
                                  DWORD_PTR /*dwContext*/) {
  auto connection = Lookup<Connection>(hConnect, Kind::kConnect);
  if (!connection) return nullptr;
  const char* object = lpszObjectName && *lpszObjectName ? lpszObjectName : "/";
  const char* verb = lpszVerb && *lpszVerb ? lpszVerb : "GET";
  if (HasUrlUnsafeByte(object) || HasUrlUnsafeByte(verb)) {
    return FailNull(ERROR_INTERNET_INVALID_URL);
  }
  auto request = std::make_shared<Request>(*connection);
  request->verb = verb;
  const std::string target = object;
  // Only the first '?' splits: "/a?b=1?c" gives path "/a" and query "b=1?c". Without one, q is
  // npos and the whole text becomes the path.
  const size_t q = target.find('?');
  request->path = target.substr(0, q);
  if (q != std::string::npos) request->query = target.substr(q + 1);
  request->version = lpszVersion && *lpszVersion ? lpszVersion : "HTTP/1.1";
  // The list ends with a null pointer; a null list means no accept types.
  for (LPCSTR* t = lplpszAcceptTypes; t && *t; ++t) request->accept_types.emplace_back(*t);
  request->flags = dwFlags;
  return Register(std::move(request));
}

BOOL WINAPI HttpSendRequestA(HINTERNET hRequest, LPCSTR lpszHeaders, DWORD dwHeadersLength,
                             LPVOID lpOptional, DWORD dwOptionalLength) {
  auto request = Lookup<Request>(hRequest, Kind::kRequest);
  if (!request) return FALSE;
  if (lpOptional && dwOptionalLength > 0) return Fail(ERROR_INVALID_PARAMETER);  // no bodies
  Request& r = *request;
  // Declared after the shared_ptr, so it is released first: the mutex is unlocked before a handle
  // closed in the meantime can be destroyed.
  std::lock_guard<std::mutex> lock(r.call_mutex);
  if (r.sent) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  // Set before Prepare() so that a failed attempt also blocks a second one, which would overwrite
  // the curl handles already stored in the request.
  r.sent = true;
  DWORD error = 0;
  if (!Prepare(r, lpszHeaders, dwHeadersLength, error)) {
    r.finished = true;
    r.failure = error;
    return Fail(error);
  }
  switch (Drive(r, Wait::kForReply, [&r] { return r.headers_done; })) {
    case DriveResult::kReady:
      r.send_ok = true;
      return TRUE;
    case DriveResult::kTimedOut:
      Abandon(r, ERROR_INTERNET_TIMEOUT);
      return Fail(ERROR_INTERNET_TIMEOUT);
    case DriveResult::kFinished:
      break;
  }
  if (r.result != CURLE_OK) return Fail(ErrorOf(r.result));
  r.send_ok = true;  // a complete reply without a final header block
  return TRUE;
}

BOOL WINAPI InternetReadFile(HINTERNET hFile, LPVOID lpBuffer, DWORD dwNumberOfBytesToRead,
                             LPDWORD lpdwNumberOfBytesRead) {
  if (!lpdwNumberOfBytesRead || (!lpBuffer && dwNumberOfBytesToRead > 0)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  *lpdwNumberOfBytesRead = 0;
  auto request = Lookup<Request>(hFile, Kind::kRequest);
  if (!request) return FALSE;
  Request& r = *request;
  std::lock_guard<std::mutex> lock(r.call_mutex);
  // A send still in progress holds call_mutex, so this test sees its final outcome.
  if (!r.send_ok) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  if (dwNumberOfBytesToRead == 0) return TRUE;

  if (r.Unread() == 0 && !r.finished) {
    if (Drive(r, Wait::kForData, [&r] { return r.Unread() > 0; }) == DriveResult::kTimedOut) {
      Abandon(r, ERROR_INTERNET_TIMEOUT);
    }
  }
  // A read returns what is buffered and does not wait to fill the caller's buffer: with 10 bytes
  // unread and 4096 asked for, it delivers 10.
  const size_t n = std::min<size_t>(dwNumberOfBytesToRead, r.Unread());
  if (n > 0) {
    std::memcpy(lpBuffer, r.unread.data() + r.unread_pos, n);
    r.unread_pos += n;
    *lpdwNumberOfBytesRead = static_cast<DWORD>(n);
    if (r.paused && r.Unread() < kResumeBelowUnread) {
      // Cleared before the call because curl may deliver the held bytes from inside
      // curl_easy_pause, and OnBody may then set it again.
      r.paused = false;
      curl_easy_pause(r.easy, CURLPAUSE_CONT);
    }
    return TRUE;
  }
  // Errors surface only once the buffer is empty, so bytes that arrived before a broken connection
  // still reach the caller.
  if (r.failure != 0) return Fail(r.failure);
  if (r.result != CURLE_OK) return Fail(ErrorOf(r.result));
  // Success with a count of zero is how the caller recognises the end.
  return TRUE;  // end of the body
}

BOOL WINAPI InternetSetOptionA(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer,
                               DWORD dwBufferLength) {
  std::shared_ptr<InetHandle> handle;
  {
    // Searches the map directly because Lookup() insists on one kind, while time-outs can be set
    // on all three. The registry lock is dropped before the option is applied.
    Registry& reg = Handles();
    std::lock_guard<std::mutex> lock(reg.mutex);
    auto it = reg.handles.find(hInternet);
    if (it == reg.handles.end()) return Fail(ERROR_INVALID_HANDLE);
    handle = it->second;
  }
  if (!lpBuffer || dwBufferLength < sizeof(DWORD)) return Fail(ERROR_INVALID_PARAMETER);
  DWORD value = 0;
  // Copied bytewise, as the caller's buffer need not be aligned for a DWORD.
  std::memcpy(&value, lpBuffer, sizeof(value));
  switch (dwOption) {
    case INTERNET_OPTION_CONNECT_TIMEOUT:
    case INTERNET_OPTION_SEND_TIMEOUT:
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
      // A receive time-out affects a running wait too, since Drive() reads it again on each pass;
      // a connect time-out counts only if set before the send, when Prepare() reads it.
      handle->SetTimeout(dwOption, value);
      return TRUE;
    default:
      return Fail(ERROR_INTERNET_INVALID_OPTION);
  }
}

BOOL WINAPI InternetCloseHandle(HINTERNET hInternet) {
  std::shared_ptr<InetHandle> handle;
  {
    Registry& r = Handles();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.handles.find(hInternet);
    if (it == r.handles.end()) return Fail(ERROR_INVALID_HANDLE);
    // Moved into a local declared outside the locked block, so a destructor that tears down a curl
    // transfer runs after the registry lock is released and doesn't hold up other handles.
    handle = std::move(it->second);
    r.handles.erase(it);
  }
  return TRUE;  // the handle goes once a call still running on it has returned
}

}  // extern "C"
