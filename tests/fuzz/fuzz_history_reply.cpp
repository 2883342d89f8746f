// The recorder's HTTP reply (status line, headers, chunked or sized body, the RecordInfo text)
// through the history query. The query speaks to port 80; an in-process server answers each
// request with the input as it stands and closes the connection. It listens on the first free
// loopback address from 127.0.80.1 up, clear of the addresses the HTTP tests use (127.0.0.1 for
// their server, 127.0.0.2 as the address where nothing listens).
#include <arpa/inet.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "../support/fake_http_server.h"
#include "kvar_video.h"

namespace {

struct Server {
  FakeHttpServer http;
  std::string address;
  std::mutex mutex;
  std::string reply;  // guarded by mutex
};

Server& Setup() {
  static Server* server = [] {
    auto* s = new Server;
    std::string error;
    for (int host = 1; host < 255; ++host) {
      if (s->http.Start(80, &error, (127u << 24) | (80u << 8) | static_cast<uint32_t>(host))) {
        s->address = "127.0.80." + std::to_string(host);
        break;
      }
    }
    if (s->address.empty()) {
      // Port 80 needs root: without it nothing can be replayed (a skip for CTest).
      std::fprintf(stderr, "fuzz_history_reply: no loopback address takes port 80 (%s)\n",
                   error.c_str());
      std::exit(77);
    }
    s->http.SetHandler([s](int fd, const FakeHttpServer::Request&) {
      std::string reply;
      {
        std::lock_guard<std::mutex> lock(s->mutex);
        reply = s->reply;
      }
      FakeHttpServer::SendAll(fd, reply);
    });
    return s;
  }();
  return *server;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (256u << 10)) return 0;
  Server& s = Setup();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.reply.assign(reinterpret_cast<const char*>(data), size);
  }
  const char* text =
      kvVideoNetClient_GetHistoryLogQuery(s.address.c_str(), "admin", "admin1234", 2026, 12);
  if (!text) std::abort();
  return 0;
}
