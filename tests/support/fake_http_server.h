// A small HTTP server on 127.0.0.1 for tests: it records every request head it receives and
// lets the test answer each one through a handler that writes raw bytes to the socket.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FakeHttpServer {
 public:
  struct Request {
    std::string request_line;
    std::vector<std::string> headers;  // "Name: value" lines as received

    // The value of the first header of that name (case-insensitive), or "" without one.
    std::string Header(const std::string& name) const {
      for (const std::string& h : headers) {
        if (h.size() > name.size() && h[name.size()] == ':' &&
            strncasecmp(h.c_str(), name.c_str(), name.size()) == 0) {
          size_t v = name.size() + 1;
          while (v < h.size() && h[v] == ' ') ++v;
          return h.substr(v);
        }
      }
      return "";
    }
    int HeaderCount(const std::string& name) const {
      int n = 0;
      for (const std::string& h : headers) {
        if (h.size() > name.size() && h[name.size()] == ':' &&
            strncasecmp(h.c_str(), name.c_str(), name.size()) == 0) {
          ++n;
        }
      }
      return n;
    }
  };
  using Handler = std::function<void(int fd, const Request& request)>;

  FakeHttpServer() = default;
  FakeHttpServer(const FakeHttpServer&) = delete;
  FakeHttpServer& operator=(const FakeHttpServer&) = delete;
  ~FakeHttpServer() { Stop(); }

  // Listens on 127.0.0.1:port (0 picks a free port), or on another address of the host given
  // in host byte order. On failure says why in *error.
  bool Start(uint16_t port, std::string* error, uint32_t address = INADDR_LOOPBACK) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0) return Failed("socket", error);
    const int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(address);
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
      char text[INET_ADDRSTRLEN] = "";
      ::inet_ntop(AF_INET, &addr.sin_addr, text, sizeof(text));
      return Failed("bind " + std::string(text) + ":" + std::to_string(port), error);
    }
    if (::listen(listen_fd_, 16) != 0) return Failed("listen", error);
    socklen_t len = sizeof(addr);
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
    return true;
  }

  void Stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (listen_fd_ >= 0) ::close(listen_fd_);
    listen_fd_ = -1;
  }

  uint16_t port() const { return port_; }

  void SetHandler(Handler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(handler);
  }

  // Connections accepted so far, whether or not a request head followed.
  int Connections() const { return connections_; }

  std::vector<Request> Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

  // ---- helpers for handlers ----
  static void SendAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }

  static std::string Reply(int status, const std::string& body, const std::string& extra = "") {
    return "HTTP/1.1 " + std::to_string(status) +
           " Status\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extra + "\r\n" + body;
  }

  static std::string ChunkedReply(int status, const std::vector<std::string>& chunks) {
    std::string out = "HTTP/1.1 " + std::to_string(status) +
                      " Status\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    char size[32];
    for (const std::string& c : chunks) {
      std::snprintf(size, sizeof(size), "%zx\r\n", c.size());
      out += size + c + "\r\n";
    }
    return out + "0\r\n\r\n";
  }

  // Holds the connection open without answering until the client hangs up, the server stops,
  // or the limit passes.
  void StallUntilClosed(int fd, std::chrono::milliseconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    char scratch[256];
    while (!stopping_ && std::chrono::steady_clock::now() < end) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) {
        if (::recv(fd, scratch, sizeof(scratch), 0) <= 0) return;
      }
    }
  }

 private:
  bool Failed(const std::string& what, std::string* error) {
    if (error) *error = what + ": " + std::strerror(errno);
    if (listen_fd_ >= 0) ::close(listen_fd_);
    listen_fd_ = -1;
    return false;
  }

  void Serve() {
    while (!stopping_) {
      pollfd p{listen_fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      ++connections_;
      Request request;
      if (ReadHead(fd, &request)) {
        Handler handler;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          requests_.push_back(request);
          handler = handler_;
        }
        if (handler) handler(fd, request);
      }
      ::close(fd);
    }
  }

  bool ReadHead(int fd, Request* request) const {
    std::string head;
    char buffer[1024];
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (head.find("\r\n\r\n") == std::string::npos) {
      if (stopping_ || head.size() > 64 * 1024 || std::chrono::steady_clock::now() > end) {
        return false;
      }
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
      if (n <= 0) return false;
      head.append(buffer, static_cast<size_t>(n));
    }
    head.resize(head.find("\r\n\r\n"));
    size_t start = 0;
    while (start <= head.size()) {
      size_t eol = head.find("\r\n", start);
      if (eol == std::string::npos) eol = head.size();
      const std::string line = head.substr(start, eol - start);
      if (start == 0) {
        request->request_line = line;
      } else {
        request->headers.push_back(line);
      }
      start = eol + 2;
    }
    return true;
  }

  int listen_fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;
  Handler handler_;
  std::vector<Request> requests_;
  std::thread thread_;
};
