// Console subset: a process has no console until AllocConsole; then writes go to standard
// output and the text attribute is shown with ANSI colour sequences.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

#include "console_test_seam.h"
#include "win32.h"

namespace {

// The one console of the process. The exported functions and the test seam take the mutex before
// touching any field; the helpers below take no lock and leave that to their callers.
struct ConsoleState {
  std::mutex mutex;
  bool allocated = false;
  uintptr_t generation = 0;  // a fresh handle value per console, so a stale handle fails
  WORD attribute = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
  bool capturing = false;
  std::vector<platform_test::ConsoleRecord> captured;
};

ConsoleState& State() {
  static ConsoleState* state = new ConsoleState;  // never destroyed: printing may outlive statics
  return *state;
}

// Made-up values that are compared and never dereferenced. The first console has generation 1 and
// so the handle 0x7c000010; the next one has 0x7c000020.
HANDLE HandleOf(uintptr_t generation) {
  return reinterpret_cast<HANDLE>(0x7c000000u + generation * 16);
}

bool IsConsoleHandle(const ConsoleState& s, HANDLE h) {
  return s.allocated && h == HandleOf(s.generation);
}

// Loops because write may accept only part of the data. On an error or a zero count the rest is
// dropped, and callers are not told.
void WriteAll(const char* data, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(STDOUT_FILENO, data, n);
    if (w <= 0) return;
    data += w;
    n -= static_cast<size_t>(w);
  }
}

// Only the low four bits, the foreground, are shown. Plain grey becomes a full reset instead of a
// colour. Red, green and intensity give 90 + 1 + 2 = 93, bright yellow; intensity alone gives 90.
std::string AnsiFor(WORD attribute) {
  const WORD fg = attribute & 0x0f;
  if (fg == (FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE)) return "\x1b[0m";
  // Windows orders the bits blue, green, red; ANSI orders them red, green, blue.
  int ansi = ((fg & FOREGROUND_RED) ? 1 : 0) | ((fg & FOREGROUND_GREEN) ? 2 : 0) |
             ((fg & FOREGROUND_BLUE) ? 4 : 0);
  int base = (fg & FOREGROUND_INTENSITY) ? 90 : 30;
  return "\x1b[" + std::to_string(base + ansi) + "m";
}

}  // namespace

extern "C" {

BOOL WINAPI AllocConsole(void) {
  ConsoleState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.allocated) return FALSE;
  s.allocated = true;
  // ConsoleReset leaves the generation as it is, so this step is what makes handles from before a
  // reset fail.
  ++s.generation;
  s.attribute = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
  return TRUE;
}

// Output and error share one handle, and both are null until AllocConsole has run. Any other
// device gives null.
HANDLE WINAPI GetStdHandle(DWORD nStdHandle) {
  ConsoleState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (nStdHandle != STD_OUTPUT_HANDLE && nStdHandle != STD_ERROR_HANDLE) return nullptr;
  return s.allocated ? HandleOf(s.generation) : nullptr;
}

// Only the attribute is live; the sizes are fixed, with the window 120 by 30 cells at the top of
// the buffer.
BOOL WINAPI GetConsoleScreenBufferInfo(HANDLE h, PCONSOLE_SCREEN_BUFFER_INFO info) {
  ConsoleState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!info || !IsConsoleHandle(s, h)) return FALSE;
  std::memset(info, 0, sizeof(*info));
  info->dwSize = {120, 9001};
  info->wAttributes = s.attribute;
  info->srWindow = {0, 0, 119, 29};
  info->dwMaximumWindowSize = {120, 30};
  return TRUE;
}

BOOL WINAPI SetConsoleTextAttribute(HANDLE h, WORD attribute) {
  ConsoleState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!IsConsoleHandle(s, h)) return FALSE;
  s.attribute = attribute;
  const std::string seq = AnsiFor(attribute);
  WriteAll(seq.data(), seq.size());
  return TRUE;
}

// The text is recorded with the attribute in force at the time of the call. Colour sequences go
// out through SetConsoleTextAttribute and so never appear in the captured text.
BOOL WINAPI WriteConsoleA(HANDLE h, const void* buffer, DWORD n, LPDWORD written, LPVOID) {
  ConsoleState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (written) *written = 0;
  if (!IsConsoleHandle(s, h) || (!buffer && n > 0)) return FALSE;
  const char* text = static_cast<const char*>(buffer);
  WriteAll(text, n);  // one write per call keeps a line whole against other writers
  if (s.capturing) s.captured.emplace_back(s.attribute, std::string(text, n));
  if (written) *written = n;
  return TRUE;
}

}  // extern "C"

namespace platform_test {

void ConsoleCaptureBegin() {
  ConsoleState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.captured.clear();
  s.capturing = true;
}

// The records are moved out; ConsoleCaptureBegin clears the vector before it is used again.
std::vector<ConsoleRecord> ConsoleCaptureEnd() {
  ConsoleState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.capturing = false;
  return std::move(s.captured);
}

// Puts the terminal back to its default colour, but only if a console exists. Capturing and the
// records so far are left alone.
void ConsoleReset() {
  ConsoleState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.allocated) {
    const std::string seq = AnsiFor(FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE);
    WriteAll(seq.data(), seq.size());
  }
  s.allocated = false;
  s.attribute = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
}

}  // namespace platform_test
