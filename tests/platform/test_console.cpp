/*
 * Follows the console through its life in one test: no handle before AllocConsole, default colours
 * after it, captured output, then a reset that ends the old handle. ConsoleReset runs first and
 * last, so the test neither depends on an earlier console nor leaves one behind.
 */
#include <gtest/gtest.h>

#include "console_test_seam.h"
#include "win32.h"

namespace {

TEST(Console, NoConsoleUntilAllocConsole) {
  platform_test::ConsoleReset();
  EXPECT_EQ(GetStdHandle(STD_OUTPUT_HANDLE), nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  EXPECT_FALSE(GetConsoleScreenBufferInfo(nullptr, &info));
  // Starting from 7 shows that the failed write sets the count to 0.
  DWORD written = 7;
  EXPECT_FALSE(WriteConsoleA(nullptr, "x", 1, &written, nullptr));
  EXPECT_EQ(written, 0u);

  ASSERT_TRUE(AllocConsole());
  EXPECT_FALSE(AllocConsole());
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  ASSERT_NE(out, nullptr);
  ASSERT_TRUE(GetConsoleScreenBufferInfo(out, &info));
  EXPECT_EQ(info.wAttributes, FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE);

  platform_test::ConsoleCaptureBegin();
  EXPECT_TRUE(SetConsoleTextAttribute(out, FOREGROUND_GREEN | FOREGROUND_INTENSITY));
  EXPECT_TRUE(WriteConsoleA(out, "abc", 3, &written, nullptr));
  EXPECT_EQ(written, 3u);
  const auto records = platform_test::ConsoleCaptureEnd();
  // Changing the attribute makes no record by itself; it is stored with the text written under it.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0],
            platform_test::ConsoleRecord(FOREGROUND_GREEN | FOREGROUND_INTENSITY, "abc"));

  // A handle of an earlier console is dead once that console is gone.
  platform_test::ConsoleReset();
  ASSERT_TRUE(AllocConsole());
  EXPECT_FALSE(WriteConsoleA(out, "x", 1, &written, nullptr));
  platform_test::ConsoleReset();
}

}  // namespace
