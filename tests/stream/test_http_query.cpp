// The history query against a real HTTP server on 127.0.0.1:80, started by the tests.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../support/fake_http_server.h"
#include "http_basic_auth.h"
#include "kvar_video.h"

namespace {

using Clock = std::chrono::steady_clock;
using Request = FakeHttpServer::Request;

class HttpQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    if (!server_.Start(80, &error)) {
      GTEST_SKIP() << "needs 127.0.0.1:80 for the recorder's web interface (" << error
                   << "); run as root with the port free";
    }
  }

  void Answer(const std::string& reply) {
    server_.SetHandler([reply](int fd, const Request&) { FakeHttpServer::SendAll(fd, reply); });
  }

  // Runs the export and returns its text; the standard error output goes to *err.
  std::string Query(const char* address, const char* user, const char* password, int year,
                    int month, std::string* err = nullptr) {
    testing::internal::CaptureStderr();
    const char* text = kvVideoNetClient_GetHistoryLogQuery(address, user, password, year, month);
    const std::string captured = testing::internal::GetCapturedStderr();
    if (err) *err = captured;
    EXPECT_NE(text, nullptr);
    return text ? text : "<null>";
  }

  FakeHttpServer server_;
};

TEST_F(HttpQueryTest, ReturnsTheFirstRecordInfoOfAnyReply) {
  const std::string two = "<r><RecordInfo>abc</RecordInfo><RecordInfo>def</RecordInfo></r>";
  struct Case {
    const char* what;
    std::string reply;
    std::string expected;
  } cases[] = {
      {"two elements", FakeHttpServer::Reply(200, two), "abc"},
      {"no element", FakeHttpServer::Reply(200, "<r><Other>1</Other></r>"), ""},
      {"no closing tag", FakeHttpServer::Reply(200, "<RecordInfo>1,0,1"), ""},
      {"empty body", FakeHttpServer::Reply(200, ""), ""},
      {"chunked", FakeHttpServer::ChunkedReply(200, {"<RecordI", "nfo>1,0,", "1</RecordInfo>"}),
       "1,0,1"},
      {"401 error page", FakeHttpServer::Reply(401, "<h1>Unauthorized</h1>"), ""},
      {"500 carrying an element", FakeHttpServer::Reply(500, "<RecordInfo>x</RecordInfo>"), "x"},
  };
  for (const Case& c : cases) {
    Answer(c.reply);
    EXPECT_EQ(Query("127.0.0.1", "admin", "1234", 2025, 4), c.expected) << c.what;
  }
}

TEST_F(HttpQueryTest, SendsThePathAndBasicCredentials) {
  Answer(FakeHttpServer::Reply(200, "<RecordInfo>ok</RecordInfo>"));
  struct Case {
    const char* address;
    const char* user;
    const char* password;
    int year, month;
    std::string request_line;
    std::string authorization;
  } cases[] = {
      {"127.0.0.1", "admin", "1234", 2025, 4,
       "GET /Playback/GetRecordInfoByMonth?Year=2025&Month=04 HTTP/1.1", "Basic YWRtaW46MTIzNA=="},
      {"localhost", "", "", 999, 12,
       "GET /Playback/GetRecordInfoByMonth?Year=0999&Month=12 HTTP/1.1", "Basic Og=="},
      {"127.0.0.1", nullptr, nullptr, 2024, 1,
       "GET /Playback/GetRecordInfoByMonth?Year=2024&Month=01 HTTP/1.1", "Basic Og=="},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(Query(c.address, c.user, c.password, c.year, c.month), "ok") << c.address;
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), i + 1);
    const Request& r = requests.back();
    EXPECT_EQ(r.request_line, c.request_line);
    EXPECT_EQ(r.Header("Authorization"), c.authorization);
    EXPECT_EQ(r.HeaderCount("Authorization"), 1);
    EXPECT_EQ(r.Header("User-Agent"), "MyAgent");
    EXPECT_EQ(r.Header("Accept"), "*/*");
    EXPECT_EQ(r.Header("Host"), c.address);  // port 80 is the default and goes unsaid
  }
}

TEST_F(HttpQueryTest, RedirectIsNotFollowed) {
  Answer(FakeHttpServer::Reply(302, "<RecordInfo>moved</RecordInfo>",
                               "Location: http://127.0.0.1/elsewhere\r\n"));
  EXPECT_EQ(Query("127.0.0.1", "admin", "1234", 2025, 4), "moved");
  EXPECT_EQ(server_.Requests().size(), 1u);
}

TEST_F(HttpQueryTest, HostileAddressesAreRefusedBeforeAnyRequest) {
  Answer(FakeHttpServer::Reply(200, "<RecordInfo>reached</RecordInfo>"));
  const std::string too_long = std::string(250, 'a') + ".com";
  const char* addresses[] = {
      "127.0.0.1:8080",
      "127.0.0.1:80",
      "admin:pw@127.0.0.1",
      "127.0.0.1/x?",
      "127.0.0.1?x=1",
      "127.0.0.1#x",
      " 127.0.0.1",
      "127.0.0.1 ",
      "127.0.0.1\r\nX: 1",
      "127.0.0.1\tx",
      "http://127.0.0.1",
      "127.0.0.1%2f",
      "",
      nullptr,
      "-127.0.0.1",
      "127..0.0.1",
      too_long.c_str(),
      "[::1]/x",
      "evil.com\\@127.0.0.1",
  };
  for (const char* address : addresses) {
    std::string err;
    EXPECT_EQ(Query(address, "admin", "1234", 2025, 4, &err), "") << (address ? address : "null");
    EXPECT_EQ(err, "InternetConnect failed. Error: 12005\n") << (address ? address : "null");
  }
  EXPECT_EQ(server_.Connections(), 0);
}

TEST_F(HttpQueryTest, UnreachableAddressReportsOnlyTheFailedSend) {
  // Holding 127.0.0.2:80 bound without listening makes every connect there refused, whatever
  // else runs on this machine.
  const int held = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(held, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(80);
  addr.sin_addr.s_addr = htonl(0x7F000002);
  if (::bind(held, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    ::close(held);
    GTEST_SKIP() << "127.0.0.2:80 is in use by another program";
  }
  std::string err;
  EXPECT_EQ(Query("127.0.0.2", "admin", "s3cret", 2025, 4, &err), "");  // nothing listens there
  EXPECT_EQ(err, "HttpSendRequest failed. Error: 12029\n");
  ::close(held);
}

TEST_F(HttpQueryTest, SilentServerCannotHoldTheCaller) {
  server_.SetHandler(
      [this](int fd, const Request&) { server_.StallUntilClosed(fd, std::chrono::seconds(60)); });
  const auto start = Clock::now();
  std::string err;
  EXPECT_EQ(Query("127.0.0.1", "admin", "1234", 2025, 4, &err), "");
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(45));  // far below the server's patience
  EXPECT_EQ(err, "HttpSendRequest failed. Error: 12002\n");
}

TEST_F(HttpQueryTest, TricklingOrHugeBodiesAreCut) {
  server_.SetHandler([](int fd, const Request& r) {
    if (r.request_line.rfind("GET /trickle ", 0) == 0) {
      FakeHttpServer::SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
      for (int i = 0; i < 600; ++i) {  // until the client hangs up
        if (::send(fd, "x", 1, MSG_NOSIGNAL) != 1) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    } else {
      FakeHttpServer::SendAll(fd, FakeHttpServer::Reply(200, std::string(1 << 20, 'y')));
    }
  });
  HttpLimits limits;
  limits.receive_ms = 1000;
  limits.total_ms = 1500;
  limits.max_body_bytes = 5000;
  const auto start = Clock::now();
  const std::string trickled = HttpGetBasicAuth("127.0.0.1", "/trickle", "u", "p", limits);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));
  EXPECT_GT(trickled.size(), 0u);
  EXPECT_LT(trickled.size(), 100u);
  EXPECT_EQ(HttpGetBasicAuth("127.0.0.1", "/huge", "u", "p", limits), std::string(5000, 'y'));
}

TEST_F(HttpQueryTest, EachThreadKeepsItsOwnReplyText) {
  server_.SetHandler([](int fd, const Request& r) {
    const bool april = r.request_line.find("Month=04") != std::string::npos;
    FakeHttpServer::SendAll(
        fd,
        FakeHttpServer::Reply(200, april ? "<RecordInfo>april</RecordInfo>"
                                         : "<RecordInfo>a much longer text for may</RecordInfo>"));
  });
  const char* mine = kvVideoNetClient_GetHistoryLogQuery("127.0.0.1", "a", "b", 2025, 4);
  std::thread other([] {
    for (int i = 0; i < 3; ++i) {
      EXPECT_STREQ(kvVideoNetClient_GetHistoryLogQuery("127.0.0.1", "a", "b", 2025, 5),
                   "a much longer text for may");
    }
  });
  other.join();
  EXPECT_STREQ(mine, "april");  // still this thread's text, untouched by the other's calls
}

}  // namespace
