#include "log_file.h"

#include <cstdio>
#include <ctime>
#include <mutex>

#include "gx_log.h"

namespace {

// Many threads log at once; one writer at a time keeps every line whole and in order.
std::mutex& LogFileMutex() {
  static NeverDestroyed<std::mutex> mutex;  // lines may be written at unload
  return mutex.get();
}

std::string LocalTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char text[32];
  const size_t n = std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
  return std::string(text, n);
}

}  // namespace

void WriteLogFile(const std::string& path, const std::string& message) {
  std::string line = LocalTimeText();
  line += " - ";
  line += message;
  line += '\n';

  std::lock_guard<std::mutex> lock(LogFileMutex());
  std::FILE* file = std::fopen(path.c_str(), "a");
  if (!file) {
    std::fprintf(stderr, "파일을 열 수 없습니다: %s\n", path.c_str());
    return;
  }
  std::fwrite(line.data(), 1, line.size(), file);
  std::fflush(file);
  std::fclose(file);
}
