#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "../support/fake_http_server.h"
#include "win32.h"

namespace {

std::string Base64(const std::string& in, DWORD flags) {
  DWORD size = 0;
  EXPECT_TRUE(CryptBinaryToStringA(reinterpret_cast<const BYTE*>(in.data()),
                                   static_cast<DWORD>(in.size()), flags, nullptr, &size));
  std::string out(size, '\x7f');
  DWORD written = size;
  EXPECT_TRUE(CryptBinaryToStringA(reinterpret_cast<const BYTE*>(in.data()),
                                   static_cast<DWORD>(in.size()), flags, out.data(), &written));
  EXPECT_EQ(written + 1, size);  // the size query counts the NUL, the result does not
  EXPECT_EQ(out[written], '\0');
  out.resize(written);
  return out;
}

TEST(Base64, EncodesWithTheRequestedLineBreaks) {
  const std::string long_input(48, 'x');  // 64 characters: exactly one full line
  const std::string xs = Base64(long_input, CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF);
  struct Case {
    std::string in;
    DWORD flags;
    std::string out;
  } cases[] = {
      {"", CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF, ""},
      {":", CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF, "Og=="},
      {"ab", CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF, "YWI="},
      {"admin:1234", CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF, "YWRtaW46MTIzNA=="},
      {std::string("\xff\xfe\x00\x01", 4), CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF, "//4AAQ=="},
      {"abc", CRYPT_STRING_BASE64, "YWJj\r\n"},
      {"abc", CRYPT_STRING_BASE64 | CRYPT_STRING_NOCR, "YWJj\n"},
      {long_input + "ab", CRYPT_STRING_BASE64, xs + "\r\nYWI=\r\n"},
  };
  ASSERT_EQ(xs.size(), 64u);
  for (const Case& c : cases) {
    EXPECT_EQ(Base64(c.in, c.flags), c.out) << "input of " << c.in.size() << " bytes";
  }
}

TEST(Base64, RefusesSmallBuffersAndBadArguments) {
  const BYTE data[] = {'a', 'b', 'c'};
  char out[4];
  DWORD size = sizeof(out);  // "YWJj" needs 5 with its NUL
  EXPECT_FALSE(
      CryptBinaryToStringA(data, 3, CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF, out, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_FALSE(CryptBinaryToStringA(data, 3, CRYPT_STRING_BASE64, out, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(CryptBinaryToStringA(nullptr, 3, CRYPT_STRING_BASE64, nullptr, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Handles of one GET; closes whatever was opened.
struct Get {
  HINTERNET root = nullptr, connection = nullptr, request = nullptr;
  ~Get() {
    if (request) InternetCloseHandle(request);
    if (connection) InternetCloseHandle(connection);
    if (root) InternetCloseHandle(root);
  }
  // Opens the three handles for http://127.0.0.1:port + path.
  void Open(uint16_t port, const char* path, DWORD flags = INTERNET_FLAG_RELOAD,
            DWORD receive_timeout_ms = 0) {
    root = InternetOpenA("TestAgent", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    ASSERT_NE(root, nullptr);
    if (receive_timeout_ms) {
      ASSERT_TRUE(InternetSetOptionA(root, INTERNET_OPTION_RECEIVE_TIMEOUT, &receive_timeout_ms,
                                     sizeof(receive_timeout_ms)));
    }
    connection =
        InternetConnectA(root, "127.0.0.1", port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    ASSERT_NE(connection, nullptr);
    LPCSTR accept[] = {"*/*", nullptr};
    request = HttpOpenRequestA(connection, "GET", path, nullptr, nullptr, accept, flags, 0);
    ASSERT_NE(request, nullptr);
  }
  // Reads the whole body in pieces of `piece` bytes; *ok tells whether the last read succeeded.
  std::string ReadAll(DWORD piece, bool* ok = nullptr, DWORD* error = nullptr) {
    std::string body;
    std::vector<char> buffer(piece);
    for (;;) {
      DWORD n = 0;
      if (!InternetReadFile(request, buffer.data(), piece, &n)) {
        if (ok) *ok = false;
        if (error) *error = GetLastError();
        return body;
      }
      if (n == 0) break;
      EXPECT_LE(n, piece);
      body.append(buffer.data(), n);
    }
    if (ok) *ok = true;
    return body;
  }
};

class WinInetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server_.Start(0, &error)) << error;
  }
  FakeHttpServer server_;
};

TEST_F(WinInetTest, SendsTheRequestAndReadsADechunkedErrorBody) {
  server_.SetHandler([](int fd, const FakeHttpServer::Request&) {
    FakeHttpServer::SendAll(fd, FakeHttpServer::ChunkedReply(404, {"<a>", "not ", "here</a>"}));
  });
  Get get;
  get.Open(server_.port(), "/dir/page?Year=2025&Month=04");
  ASSERT_EQ(server_.Connections(), 0) << "no network before the send";
  const char* headers = "X-One: 1\r\nX-Two: 2\r\n";
  ASSERT_TRUE(HttpSendRequestA(get.request, headers, static_cast<DWORD>(-1), nullptr, 0));
  EXPECT_EQ(get.ReadAll(5), "<a>not here</a>");

  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& r = requests[0];
  EXPECT_EQ(r.request_line, "GET /dir/page?Year=2025&Month=04 HTTP/1.1");
  EXPECT_EQ(r.Header("Host"), "127.0.0.1:" + std::to_string(server_.port()));
  EXPECT_EQ(r.Header("User-Agent"), "TestAgent");
  EXPECT_EQ(r.Header("Accept"), "*/*");
  EXPECT_EQ(r.HeaderCount("Accept"), 1);
  EXPECT_EQ(r.Header("X-One"), "1");
  EXPECT_EQ(r.Header("X-Two"), "2");
}

TEST_F(WinInetTest, LargeBodyArrivesWholeThroughSmallReads) {
  std::string body;
  for (int i = 0; body.size() < 3 * 1024 * 1024; ++i) body += std::to_string(i) + ",";
  server_.SetHandler([&body](int fd, const FakeHttpServer::Request&) {
    FakeHttpServer::SendAll(fd, FakeHttpServer::Reply(200, body));
  });
  Get get;
  get.Open(server_.port(), "/big");
  ASSERT_TRUE(HttpSendRequestA(get.request, nullptr, 0, nullptr, 0));
  bool ok = false;
  const std::string got = get.ReadAll(2047, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(got.size(), body.size());
  EXPECT_TRUE(got == body);
}

TEST_F(WinInetTest, RedirectsAreFollowedOnlyWithoutNoAutoRedirect) {
  server_.SetHandler([](int fd, const FakeHttpServer::Request& r) {
    if (r.request_line.rfind("GET /from ", 0) == 0) {
      FakeHttpServer::SendAll(fd, FakeHttpServer::Reply(302, "moved", "Location: /to\r\n"));
    } else {
      FakeHttpServer::SendAll(fd, FakeHttpServer::Reply(200, "arrived"));
    }
  });
  {
    Get get;
    get.Open(server_.port(), "/from", INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_AUTO_REDIRECT);
    ASSERT_TRUE(HttpSendRequestA(get.request, nullptr, 0, nullptr, 0));
    EXPECT_EQ(get.ReadAll(100), "moved");
    EXPECT_EQ(server_.Requests().size(), 1u);
  }
  {
    Get get;
    get.Open(server_.port(), "/from");
    ASSERT_TRUE(HttpSendRequestA(get.request, nullptr, 0, nullptr, 0));
    EXPECT_EQ(get.ReadAll(100), "arrived");
    EXPECT_EQ(server_.Requests().size(), 3u);
  }
}

TEST_F(WinInetTest, SlowServerTimesOutAtSendAndMidBody) {
  server_.SetHandler([this](int fd, const FakeHttpServer::Request& r) {
    if (r.request_line.rfind("GET /half ", 0) == 0) {
      FakeHttpServer::SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial");
    }
    if (r.request_line.rfind("GET /trickle ", 0) == 0) {  // header lines that never end
      FakeHttpServer::SendAll(fd, "HTTP/1.1 200 OK\r\n");
      for (int i = 0; i < 300; ++i) {
        if (::send(fd, "X: y\r\n", 6, MSG_NOSIGNAL) != 6) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    server_.StallUntilClosed(fd, std::chrono::seconds(30));
  });
  {
    Get get;
    get.Open(server_.port(), "/silent", INTERNET_FLAG_RELOAD, 300);
    EXPECT_FALSE(HttpSendRequestA(get.request, nullptr, 0, nullptr, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_TIMEOUT));
  }
  {
    Get get;
    get.Open(server_.port(), "/trickle", INTERNET_FLAG_RELOAD, 300);
    EXPECT_FALSE(HttpSendRequestA(get.request, nullptr, 0, nullptr, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_TIMEOUT));
  }
  {
    Get get;
    get.Open(server_.port(), "/half", INTERNET_FLAG_RELOAD, 300);
    ASSERT_TRUE(HttpSendRequestA(get.request, nullptr, 0, nullptr, 0));
    bool ok = true;
    DWORD error = 0;
    EXPECT_EQ(get.ReadAll(2047, &ok, &error), "partial");
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_INTERNET_TIMEOUT));
  }
}

TEST(WinInet, ConnectNeedsNoServerAndTheSendReportsIt) {
  uint16_t free_port = 0;
  {
    FakeHttpServer probe;
    std::string error;
    ASSERT_TRUE(probe.Start(0, &error)) << error;
    free_port = probe.port();
  }  // nothing listens there any more
  Get get;
  get.Open(free_port, "/");
  EXPECT_FALSE(HttpSendRequestA(get.request, nullptr, 0, nullptr, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_CANNOT_CONNECT));
  DWORD n = 7;
  char buffer[8];
  EXPECT_FALSE(InternetReadFile(get.request, buffer, sizeof(buffer), &n));
  EXPECT_EQ(n, 0u);
}

TEST(WinInet, BadHandlesAndArgumentsAreRefused) {
  HINTERNET root = InternetOpenA("a", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  ASSERT_NE(root, nullptr);
  HINTERNET connection =
      InternetConnectA(root, "127.0.0.1", 1, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  ASSERT_NE(connection, nullptr);
  HINTERNET request = HttpOpenRequestA(connection, "GET", "/", nullptr, nullptr, nullptr, 0, 0);
  ASSERT_NE(request, nullptr);
  char buffer[8];
  DWORD n = 0;
  int bogus = 0;

  EXPECT_EQ(InternetConnectA(root, "", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(HttpOpenRequestA(connection, "GET", "/a b", nullptr, nullptr, nullptr, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_INVALID_URL));
  EXPECT_EQ(HttpOpenRequestA(root, "GET", "/", nullptr, nullptr, nullptr, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_INCORRECT_HANDLE_TYPE));
  EXPECT_FALSE(InternetReadFile(connection, buffer, sizeof(buffer), &n));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_INCORRECT_HANDLE_TYPE));
  EXPECT_FALSE(InternetReadFile(request, buffer, sizeof(buffer), &n));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_INCORRECT_HANDLE_STATE));
  EXPECT_FALSE(InternetReadFile(&bogus, buffer, sizeof(buffer), &n));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(HttpSendRequestA(nullptr, nullptr, 0, nullptr, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  EXPECT_TRUE(InternetCloseHandle(request));
  EXPECT_FALSE(InternetCloseHandle(request));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // Closing the parents first leaves a child usable, as children hold what they need.
  request = HttpOpenRequestA(connection, "GET", "/", nullptr, nullptr, nullptr, 0, 0);
  ASSERT_NE(request, nullptr);
  EXPECT_TRUE(InternetCloseHandle(root));
  EXPECT_TRUE(InternetCloseHandle(connection));
  EXPECT_TRUE(InternetCloseHandle(request));
}

}  // namespace
