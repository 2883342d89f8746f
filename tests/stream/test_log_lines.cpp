// The console and log-file lines of a connect and a registration, and whole log lines under
// concurrent writers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "console_test_seam.h"
#include "gx_log.h"
#include "kvar_video.h"
#include "library_globals.h"
#include "log_file.h"
#include "render_main.h"
#include "stream_registry.h"
#include "stream_test_support.h"

namespace {

using platform_test::ConsoleRecord;

constexpr WORD kBlue = FOREGROUND_BLUE | FOREGROUND_INTENSITY;
constexpr WORD kGreen = FOREGROUND_GREEN | FOREGROUND_INTENSITY;

std::string Line(const std::string& text) { return text + "\n"; }

// True for the 19-character local time "YYYY-mm-dd HH:MM:SS".
bool IsTimeText(const std::string& t) {
  static const char form[] = "dddd-dd-dd dd:dd:dd";
  if (t.size() != sizeof(form) - 1) return false;
  for (size_t i = 0; i < t.size(); ++i) {
    if (form[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(t[i])) : t[i] != form[i]) {
      return false;
    }
  }
  return true;
}

// The messages of a log file, each line checked for the "time - message" form.
std::vector<std::string> LogMessages(const std::string& text) {
  std::vector<std::string> messages;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 22 || !IsTimeText(line.substr(0, 19)) || line.compare(19, 3, " - ") != 0) {
      ADD_FAILURE() << "malformed log line: " << line;
      continue;
    }
    messages.push_back(line.substr(22));
  }
  return messages;
}

struct Expected {
  std::vector<ConsoleRecord> console;
  std::vector<std::string> log;
  std::string stdoutLine;  // the registration's uncoloured result line, when it has one
};

struct LineCase {
  const char* name;
  Family family;
  Expected (*expected)(int hStream, int huser, int key, int slot);
};

constexpr int kChannel = 5;
constexpr int kView = 3;

const LineCase kLineCases[] = {
    {"VideoNetClient", Family::VideoNetClient,
     [](int h, int u, int key, int slot) {
       return Expected{
           {{kGreen, Line("Sucess, VideoNetClient_RealStreamConnect : 0")},
            {kBlue, Line("Connect hash_key : " + std::to_string(key) + ", channel  : 5,")},
            {kGreen, Line("m_video_map key : " + std::to_string(slot) + ", index : 3")},
            {kBlue,
             Line("CB hStream : " + std::to_string(h) + ", userdata : " + std::to_string(u))},
            {kBlue, Line("CB hash_key : " + std::to_string(key) + ", channel  : 5")},
            {kBlue, Line("decoder_idx_ip  : " + std::to_string(slot) + ",")},
            {kBlue, Line("view_channel  : 5,")}},
           {"kvVideoNetClient_RealStreamConnect st", "kvVideoNetClient_RealStreamConnect ed",
            "key : " + std::to_string(key) + ", channel : 5",
            "kvVideoNetClient_StreamMediaCB  huser : " + std::to_string(u) +
                ", hstream : " + std::to_string(h)},
           "Success, VideoNetClient_StreamMediaCB : 0\n"};
     }},
    {"P2P", Family::P2P,
     [](int h, int, int key, int) {
       const std::string separator(28, '@');
       return Expected{
           {{kGreen, Line("Sucess, ZWP2PVNClient_RealStreamConnect : 0")},
            {kBlue, Line(separator)},
            {kBlue, Line("hStream : " + std::to_string(h) + ", hash_key : " + std::to_string(key) +
                         ", monitor_ch : 5, ")},
            {kBlue, Line(separator)},
            {kBlue, Line("hStream : " + std::to_string(h) + ", hash_key : " + std::to_string(key))},
            {kGreen, Line("Sucess, kvZWP2PVNClient_StreamMediaCB : 0")}},
           {"key : " + std::to_string(key) + ", channel : 5"},
           ""};
     }},
};

TEST(BridgeLines, ConnectAndRegistrationPrintAndLogTheirLines) {
  ScratchDir dir;
  const SdkSimRecorder rec = UseRecorder(0);
  g_render_main.Exchange(std::make_shared<RenderMain>());
  // The SDKs are started directly: the decoder's workers would print lines of their own.
  ASSERT_EQ(VideoNetClient_Start(), 0);
  ASSERT_EQ(kvZWP2PVNClient_Start(), 0);
  platform_test::ConsoleReset();
  ASSERT_TRUE(AllocConsole());
  gx_log_detail::ResetConsoleCacheForTest();

  int slot = StreamRegistry::kFirstLiveSlot;
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.name);
    const int huser = LoginThroughLibrary(c.family, rec);
    ASSERT_GT(huser, 0);
    const size_t logBefore = LogMessages(dir.Read(kExportLogFile)).size();
    platform_test::ConsoleCaptureBegin();
    testing::internal::CaptureStdout();
    const int64_t stream = ConnectThroughLibrary(c.family, huser, kChannel, false);
    const int result = RegisterThroughLibrary(c.family, stream, huser, kView);
    const std::string out = testing::internal::GetCapturedStdout();
    const auto console = platform_test::ConsoleCaptureEnd();
    ASSERT_EQ(result, 0);

    const int h = HandleLow32(stream);
    const StreamIdentity id{
        c.family == Family::P2P ? StreamFamily::P2P : StreamFamily::VideoNetClient, stream, huser};
    const Expected e = c.expected(h, huser, HashKey(id), slot++);
    EXPECT_EQ(console, e.console);
    const auto messages = LogMessages(dir.Read(kExportLogFile));
    EXPECT_EQ(std::vector<std::string>(messages.begin() + logBefore, messages.end()), e.log);
    if (!e.stdoutLine.empty()) {
      EXPECT_THAT(out, testing::HasSubstr(e.stdoutLine));
    }
  }
}

TEST(LogFile, ConcurrentWritersKeepEveryLineWholeAndInOrder) {
  ScratchDir dir;
  constexpr int kThreads = 8;
  constexpr int kLines = 200;
  const std::string padding(300, 'x');
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kLines; ++i) {
        WriteLogFile("concurrent.txt", std::to_string(t) + " " + std::to_string(i) + " " + padding);
      }
    });
  }
  for (auto& th : threads) th.join();
  const auto messages = LogMessages(dir.Read("concurrent.txt"));
  ASSERT_EQ(messages.size(), static_cast<size_t>(kThreads * kLines));
  std::vector<int> next(kThreads, 0);
  for (const std::string& m : messages) {
    std::istringstream in(m);
    int t = -1, i = -1;
    std::string rest;
    in >> t >> i >> rest;
    ASSERT_TRUE(t >= 0 && t < kThreads) << m;
    EXPECT_EQ(i, next[t]++);
    EXPECT_EQ(rest, padding);
  }
}

TEST(LogFile, UnopenableFileCostsOnlyItsLine) {
  ScratchDir dir;
  testing::internal::CaptureStderr();
  WriteLogFile("no-such-dir/vms_log.txt", "lost");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "파일을 열 수 없습니다: no-such-dir/vms_log.txt\n");
}

}  // namespace
