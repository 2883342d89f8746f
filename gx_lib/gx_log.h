// Console logging that both libraries compile into themselves: printf-style formatting into a
// std::string ending in "\n", and coloured console lines that restore the console colour.
// Built with hidden visibility, each library keeps its own console cache.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "win32.h"

// Pointers appear in console lines through "%d": pass their low 32 bits explicitly.
inline int PtrLow32(const void* p) {
  return static_cast<int>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)));
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename... Args>
std::string StringFormat(const std::string& format, Args... args) {
  const int n = std::snprintf(nullptr, 0, format.c_str(), args...);
  if (n <= 0) throw std::runtime_error("Error during formatting.");
  std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(n) + 1]);
  std::snprintf(buffer.get(), static_cast<size_t>(n) + 1, format.c_str(), args...);
  std::string result(buffer.get(), static_cast<size_t>(n));
  result += "\n";
  return result;
}
#pragma GCC diagnostic pop

// A static that is never destroyed, for state that lines may still use while a library unloads.
// It lives in the library's own storage, not on the heap, so a library that is unloaded and
// loaded again leaves nothing behind.
template <typename T>
class NeverDestroyed {
 public:
  template <typename... Args>
  explicit NeverDestroyed(Args&&... args) {
    new (storage_) T(std::forward<Args>(args)...);
  }
  NeverDestroyed(const NeverDestroyed&) = delete;
  NeverDestroyed& operator=(const NeverDestroyed&) = delete;
  T& get() { return *std::launder(reinterpret_cast<T*>(storage_)); }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
};

namespace gx_log_detail {

struct ConsoleCache {
  std::mutex mutex;  // one line at a time: a coloured line's colour, text and restore stay together
  HANDLE handle = INVALID_HANDLE_VALUE;
  WORD saved_attribute = 0;
};

inline ConsoleCache& Cache() {
  static NeverDestroyed<ConsoleCache> cache;  // lines may print at unload
  return cache.get();
}

// Tests only: forget the cached console, as in a freshly loaded library.
inline void ResetConsoleCacheForTest() {
  ConsoleCache& c = Cache();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.handle = INVALID_HANDLE_VALUE;
  c.saved_attribute = 0;
}

}  // namespace gx_log_detail

inline void LogConsole(const char* text, int color) {
  if (!text) return;
  gx_log_detail::ConsoleCache& c = gx_log_detail::Cache();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (c.handle == INVALID_HANDLE_VALUE) {
    c.handle = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info;
    std::memset(&info, 0, sizeof(info));
    GetConsoleScreenBufferInfo(c.handle, &info);
    c.saved_attribute = info.wAttributes;
  }
  SetConsoleTextAttribute(c.handle, static_cast<WORD>(color | FOREGROUND_INTENSITY));
  DWORD written = 0;
  WriteConsoleA(c.handle, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
  SetConsoleTextAttribute(c.handle, c.saved_attribute);
}

template <typename... Args>
void LogPrint(const std::string& format, Args... args) {
  LogConsole(StringFormat(format, args...).c_str(), FOREGROUND_RED);
}

template <typename... Args>
void LogPrintOk(const std::string& format, Args... args) {
  LogConsole(StringFormat(format, args...).c_str(), FOREGROUND_GREEN);
}

template <typename... Args>
void LogPrintRaw(const std::string& format, Args... args) {
  const std::string text = StringFormat(format, args...);
  // Not between another thread's colour and its restore, or this line would take that colour.
  std::lock_guard<std::mutex> lock(gx_log_detail::Cache().mutex);
  DWORD written = 0;
  WriteConsoleA(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
                &written, nullptr);
}
