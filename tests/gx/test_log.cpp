/*
 * Checks how a format string and its arguments become a console line: StringFormat runs through a
 * table of inputs, and the logging calls are read back from a capture as pairs of attribute and
 * text. The console tests share process-wide state, the console and the cached handle, which the
 * fixture resets around each test. Order matters inside them: a coloured line printed before the
 * console exists fixes the cache on a null handle, and a capture has to begin before the lines it
 * should hold.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "console_test_seam.h"
#include "gx_log.h"

namespace {

struct FormatCase {
  const char* name;
  // Kept as a callable so that the formatting runs inside the loop, where a throw can be caught,
  // not while the table is built.
  std::function<std::string()> format;
  std::string expected;  // empty: must throw
};

// Each result ends in a newline that the format lacks. In the pointer row 0x1234567887654321 keeps
// its low half 0x87654321, printed as a signed int: -2023406815.
TEST(StringFormat, Table) {
  const std::string long_text(100000, 'k');
  const std::vector<FormatCase> cases = {
      {"one literal character", [] { return StringFormat("x"); }, "x\n"},
      {"integers and text", [] { return StringFormat("%d-%s:%u", -5, "ab", 7u); }, "-5-ab:7\n"},
      {"64-bit value", [] { return StringFormat("%u %lld", 1u, 1LL << 40); }, "1 1099511627776\n"},
      {"long string", [&] { return StringFormat("%s", long_text.c_str()); }, long_text + "\n"},
      {"pointer low bits",
       [] { return StringFormat("%d", PtrLow32(reinterpret_cast<void*>(0x1234567887654321ull))); },
       std::to_string(static_cast<int>(0x87654321u)) + "\n"},
      {"empty conversion", [] { return StringFormat("%s", ""); }, ""},
      {"empty format", [] { return StringFormat(""); }, ""},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.expected.empty()) {
      try {
        c.format();
        ADD_FAILURE() << "no exception";
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Error during formatting.");
      }
    } else {
      EXPECT_EQ(c.format(), c.expected);
    }
  }
}

// Each test starts in a process without a console and with an empty console cache.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_test::ConsoleReset();
    gx_log_detail::ResetConsoleCacheForTest();
  }
  void TearDown() override {
    // A failed ASSERT leaves the test body early, so a capture may still be open here.
    platform_test::ConsoleCaptureEnd();
    platform_test::ConsoleReset();
    gx_log_detail::ResetConsoleCacheForTest();
  }
  static constexpr WORD kWhite = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
};

TEST_F(ConsoleTest, ColouredLineBeforeConsoleKeepsLaterColouredLinesInvisible) {
  LogPrintOk("before %d", 1);  // caches the null handle of a process without a console
  ASSERT_TRUE(AllocConsole());
  EXPECT_FALSE(AllocConsole());
  platform_test::ConsoleCaptureBegin();
  LogPrint("coloured %d", 2);
  LogPrintRaw("raw %d", 3);
  const auto records = platform_test::ConsoleCaptureEnd();
  // The coloured line went to the cached null handle and left no record; the raw one got through,
  // so it does not depend on that handle.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], platform_test::ConsoleRecord(kWhite, "raw 3\n"));
}

TEST_F(ConsoleTest, ColouredLineRestoresAttributeSavedAtFirstLine) {
  ASSERT_TRUE(AllocConsole());
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  ASSERT_NE(out, nullptr);
  SetConsoleTextAttribute(out, FOREGROUND_BLUE | FOREGROUND_GREEN);
  platform_test::ConsoleCaptureBegin();
  LogPrintOk("first");
  // Changed after the first line, so it must not count: the attribute put back at the end is the
  // saved blue and green, 1 | 2 = 3, not red, 4.
  SetConsoleTextAttribute(out, FOREGROUND_RED);
  LogPrint("second %d", 2);
  const auto records = platform_test::ConsoleCaptureEnd();

  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0],
            platform_test::ConsoleRecord(FOREGROUND_GREEN | FOREGROUND_INTENSITY, "first\n"));
  EXPECT_EQ(records[1],
            platform_test::ConsoleRecord(FOREGROUND_RED | FOREGROUND_INTENSITY, "second 2\n"));
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_TRUE(GetConsoleScreenBufferInfo(out, &info));
  EXPECT_EQ(info.wAttributes, FOREGROUND_BLUE | FOREGROUND_GREEN);
}

TEST_F(ConsoleTest, NullTextChangesNothing) {
  LogConsole(nullptr, FOREGROUND_RED);
  // INVALID_HANDLE_VALUE stands for a handle not looked up yet, unlike null, which is a lookup
  // that found no console.
  EXPECT_EQ(gx_log_detail::Cache().handle, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(AllocConsole());
  platform_test::ConsoleCaptureBegin();
  LogConsole(nullptr, FOREGROUND_RED);
  LogPrint("seen");  // the cache was not filled by the null text, so this line shows
  const auto records = platform_test::ConsoleCaptureEnd();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].second, "seen\n");
}

TEST_F(ConsoleTest, LinesFromTwoThreadsStayWholeAndKeepTheirColour) {
  ASSERT_TRUE(AllocConsole());
  platform_test::ConsoleCaptureBegin();
  constexpr int kLines = 300;
  std::thread red([] {
    for (int i = 0; i < kLines; ++i) LogPrint("red line %d of the first thread", i);
  });
  std::thread green([] {
    for (int i = 0; i < kLines; ++i) LogPrintOk("green line %d of the second thread", i);
  });
  std::thread raw([] {
    for (int i = 0; i < kLines; ++i) LogPrintRaw("raw line %d of the third thread", i);
  });
  red.join();
  green.join();
  raw.join();
  const auto records = platform_test::ConsoleCaptureEnd();
  // One record per call, text and newline together: 3 x 300 = 900. A line written in two pieces
  // would raise the count.
  ASSERT_EQ(records.size(), 3u * kLines);
  for (const auto& r : records) {
    if (r.second.rfind("raw", 0) == 0) {
      // An uncoloured line never lands inside another thread's coloured one.
      EXPECT_EQ(r.first, kWhite) << r.second;
      EXPECT_THAT(r.second, ::testing::MatchesRegex("raw line [0-9]+ of the third thread\n"));
    } else if (r.second.rfind("red", 0) == 0) {
      // Red is 4 | 8 = 12; if the green thread could switch the colour between setting and
      // writing, 10 would show up here.
      EXPECT_EQ(r.first, FOREGROUND_RED | FOREGROUND_INTENSITY) << r.second;
      EXPECT_THAT(r.second, ::testing::MatchesRegex("red line [0-9]+ of the first thread\n"));
    } else {
      EXPECT_EQ(r.first, FOREGROUND_GREEN | FOREGROUND_INTENSITY) << r.second;
      EXPECT_THAT(r.second, ::testing::MatchesRegex("green line [0-9]+ of the second thread\n"));
    }
  }
}

}  // namespace
