/*
 * Turns ANSI code page paths into UTF-16 through one helper, then opens or decodes the file; a
 * path that does not convert fails before the file is touched.
 */
#include "image_file.h"

#include "win32.h"

namespace {

bool AnsiToUtf16(const char* path, std::u16string* out) {
  if (!path || !*path) return false;
  const int length = static_cast<int>(std::char_traits<char>::length(path));
  // The length is explicit, so units leaves out the NUL.
  const int units = MultiByteToWideChar(CP_ACP, 0, path, length, nullptr, 0);
  if (units <= 0) return false;
  out->assign(static_cast<size_t>(units), u'\0');
  return MultiByteToWideChar(CP_ACP, 0, path, length, out->data(), units) == units;
}

}  // namespace

FILE* OpenAnsiPath(const char* path, const char16_t* mode) {
  std::u16string wide;
  return AnsiToUtf16(path, &wide) ? _wfopen(wide.c_str(), mode) : nullptr;
}

bool DecodeAnsiPath(const char* path, DecodedImage* out) {
  std::u16string wide;
  if (!AnsiToUtf16(path, &wide)) {
    *out = DecodedImage{};
    return false;
  }
  return DecodeImageFile(wide.c_str(), out);
}
