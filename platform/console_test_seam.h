// Test seam of the console: records what reaches the console as (attribute, text) pairs.
// Not part of the Win32 subset; only tests include it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "win32.h"

namespace platform_test {

using ConsoleRecord = std::pair<WORD, std::string>;

// Starts recording; console output is still written to standard output.
PLATFORM_API void ConsoleCaptureBegin();
// Stops recording and returns what was written since ConsoleCaptureBegin, in order.
PLATFORM_API std::vector<ConsoleRecord> ConsoleCaptureEnd();
// Forgets the console, as in a process that never called AllocConsole.
PLATFORM_API void ConsoleReset();

}  // namespace platform_test
