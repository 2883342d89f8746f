// The log-file lines of loading the library and of starting its stream side, and what a second
// start leaves running. The library is loaded by this test, in a directory of its own, so the
// line written at load is the test's to read.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "thread_count.h"

namespace {

// The messages of a log file, without their time stamps ("YYYY-mm-dd HH:MM:SS - ").
std::vector<std::string> Messages(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) {
    out.push_back(line.size() > 22 && line.compare(19, 3, " - ") == 0 ? line.substr(22)
                                                                      : "malformed: " + line);
  }
  return out;
}

TEST(StartLines, LoadAndEachStartWriteTheirLinesAndASecondStartAddsNoWorkers) {
  char dir[] = "/tmp/kv_start_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  const std::string decodeLog = std::string(dir) + "/vms_decode_log.txt";
  const std::string exportLog = std::string(dir) + "/vms_log.txt";

  const int before = SettledThreadCount();
  void* library = dlopen(KV_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  EXPECT_EQ(Messages(decodeLog), std::vector<std::string>{"MultiChannelDecoder"});
  EXPECT_EQ(Messages(exportLog), std::vector<std::string>{});
  EXPECT_EQ(SettledThreadCount(), before) << "loading starts no thread";

  using Start = int (*)();
  const auto start = reinterpret_cast<Start>(dlsym(library, "kvVideoNetClient_Start"));
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start(), 0);
  EXPECT_EQ(Messages(exportLog), std::vector<std::string>{"kvVideoNetClient_Start"});
  EXPECT_EQ(Messages(decodeLog), (std::vector<std::string>{"MultiChannelDecoder",
                                                           "MultiChannelDecoder::StartDecoder()"}));
  const int started = SettledThreadCount();
  EXPECT_GE(started, before + 8) << "the decoder's eight workers";

  start();  // the SDK refuses or accepts a second start; the decoder keeps what it has
  EXPECT_EQ(Messages(exportLog),
            (std::vector<std::string>{"kvVideoNetClient_Start", "kvVideoNetClient_Start"}));
  EXPECT_EQ(Messages(decodeLog),
            (std::vector<std::string>{"MultiChannelDecoder", "MultiChannelDecoder::StartDecoder()",
                                      "MultiChannelDecoder::StartDecoder()"}));
  EXPECT_EQ(SettledThreadCount(), started) << "a second start started more threads";

  using Stop = int (*)();
  if (const auto stop = reinterpret_cast<Stop>(dlsym(library, "kvVideoNetClient_Stop"))) stop();
  dlclose(library);
  std::filesystem::current_path(previous);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
