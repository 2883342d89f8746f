/*
 * Reports call results as console or standard-stream lines, where 0 alone counts as success.
 */
#include "bridge_lines.h"

#include <cstdint>
#include <cstdio>

#include "kv_log.h"

int PrintResultLine(const std::string& name, int result) {
  if (result != 0) {
    LogConsole(StringFormat("Error, " + name + " : %d", result).c_str(), FOREGROUND_RED);
  } else {
    LogConsole(StringFormat("Sucess, " + name + " : %d", result).c_str(), FOREGROUND_GREEN);
  }
  return result;
}

void PrintStdResultLine(const char* name, int result) {
  if (result != 0) {
    std::fprintf(stderr, "Error, %s : %d\n", name, result);
  } else {
    std::printf("Success, %s : %d\n", name, result);
    // Redirected stdout is buffered, so the flush makes the line appear at once.
    std::fflush(stdout);
  }
}

// A value of -1 becomes "4294967295".
std::string U32Text(int value) { return std::to_string(static_cast<uint32_t>(value)); }
