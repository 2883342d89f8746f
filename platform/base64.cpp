// CryptBinaryToStringA for CRYPT_STRING_BASE64: standard alphabet with '=' padding, lines of
// 64 characters each ended by CRLF (LF with CRYPT_STRING_NOCR, nothing with CRYPT_STRING_NOCRLF).
#include <cstring>

#include "last_error.h"
#include "win32.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// A multiple of 4, so on_line lands on it exactly and a break never splits a group of four
// characters.
constexpr size_t kLineChars = 64;

// CRYPT_STRING_NOCRLF is tested first, so it wins when both flags are set.
const char* LineBreak(DWORD flags) {
  if (flags & CRYPT_STRING_NOCRLF) return "";
  if (flags & CRYPT_STRING_NOCR) return "\n";
  return "\r\n";
}

// Exact output size without the NUL; it has to agree with the encoding loop, since the capacity
// check relies on it. For 49 bytes and CRLF: 17 groups give 68 characters on 2 lines, so 68 + 4 =
// 72. Zero bytes give 0.
size_t EncodedChars(size_t bytes, size_t break_len) {
  const size_t chars = (bytes + 2) / 3 * 4;
  const size_t lines = (chars + kLineChars - 1) / kLineChars;
  return chars + lines * break_len;
}

}  // namespace

extern "C" BOOL WINAPI CryptBinaryToStringA(const BYTE* pbBinary, DWORD cbBinary, DWORD dwFlags,
                                            LPSTR pszString, DWORD* pcchString) {
  // The low 16 bits select the format; the line-break flags lie above them.
  const DWORD format = dwFlags & 0xffff;
  if (!pcchString || (!pbBinary && cbBinary > 0) || format != CRYPT_STRING_BASE64) {
    platform_detail::SetLastErrorCode(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const char* line_break = LineBreak(dwFlags);
  const size_t break_len = std::strlen(line_break);
  const size_t needed = EncodedChars(cbBinary, break_len);
  if (!pszString) {  // size query: room for the text and its NUL
    *pcchString = static_cast<DWORD>(needed + 1);
    return TRUE;
  }
  // On this failure the caller's count keeps its value. On success it becomes the length without
  // the NUL, one less than the size query reports.
  if (*pcchString < needed + 1) {
    platform_detail::SetLastErrorCode(ERROR_MORE_DATA);
    return FALSE;
  }

  char* out = pszString;
  size_t on_line = 0;
  for (DWORD i = 0; i < cbBinary; i += 3) {
    const DWORD left = cbBinary - i;
    // Missing bytes count as zero and their characters become '='. The single byte 0x4D gives
    // indices 19 and 16, hence "TQ==".
    const uint32_t v = (uint32_t{pbBinary[i]} << 16) |
                       (left > 1 ? uint32_t{pbBinary[i + 1]} << 8 : 0) |
                       (left > 2 ? uint32_t{pbBinary[i + 2]} : 0);
    *out++ = kAlphabet[(v >> 18) & 63];
    *out++ = kAlphabet[(v >> 12) & 63];
    *out++ = left > 1 ? kAlphabet[(v >> 6) & 63] : '=';
    *out++ = left > 2 ? kAlphabet[v & 63] : '=';
    on_line += 4;
    // One test covers both cases, so a last line of exactly 64 characters gets one break, not two.
    if (on_line == kLineChars || i + 3 >= cbBinary) {
      std::memcpy(out, line_break, break_len);
      out += break_len;
      on_line = 0;
    }
  }
  *out = '\0';
  *pcchString = static_cast<DWORD>(out - pszString);
  return TRUE;
}
