// _wfopen: the UTF-16 name and mode become UTF-8 for fopen.
#include <cerrno>
#include <string>

#include "win32.h"

namespace {

// A name with an unpaired surrogate has no UTF-8 form; substituting would open another file.
bool ToUtf8Strict(const WCHAR* s, std::string& out) {
  size_t n = 0;
  for (; s[n] != 0; ++n) {
    const char16_t u = s[n];
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (s[n + 1] < 0xDC00 || s[n + 1] > 0xDFFF) return false;
      ++n;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      return false;
    }
  }
  out.clear();
  if (n == 0) return true;
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, s, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
  out.resize(static_cast<size_t>(size));
  return WideCharToMultiByte(CP_UTF8, 0, s, static_cast<int>(n), out.data(), size, nullptr,
                             nullptr) == size;
}

}  // namespace

extern "C" {

FILE* _wfopen(const WCHAR* filename, const WCHAR* mode) {
  std::string name, how;
  if (filename == nullptr || mode == nullptr || !ToUtf8Strict(filename, name) ||
      !ToUtf8Strict(mode, how)) {
    errno = EINVAL;
    return nullptr;
  }
  // The text-encoding suffix (", ccs=UTF-8") means nothing to the C library here.
  const size_t comma = how.find(',');
  if (comma != std::string::npos) how.resize(comma);
  while (!how.empty() && how.back() == ' ') how.pop_back();
  return std::fopen(name.c_str(), how.c_str());
}

}  // extern "C"
