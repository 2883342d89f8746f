/*
 * Splits code page 949 bytes into characters of one or two bytes. CharLength makes that decision
 * and the other functions step with it, so they agree on where characters begin. An index outside
 * the text has length 0.
 */
#include "cp949_chars.h"

namespace cp949_chars {

int CharLength(const std::string& s, int i) {
  const int n = static_cast<int>(s.size());
  if (i < 0 || i >= n) return 0;
  const auto b = static_cast<unsigned char>(s[i]);
  if (IsLead(b) && i + 1 < n && IsTrail(static_cast<unsigned char>(s[i + 1]))) return 2;
  return 1;
}

int Next(const std::string& s, int i) {
  if (i < 0) return 0;
  return i + CharLength(s, i);
}

// Walks from the start with start one character behind at; an i between the two bytes of a pair
// gives the pair's first byte.
int Previous(const std::string& s, int i) {
  int start = 0;
  for (int at = 0; at < i;) {
    const int len = CharLength(s, at);
    if (len == 0) break;
    start = at;
    at += len;
  }
  return start;
}

std::string WithoutBrokenBytes(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (int i = 0; i < static_cast<int>(s.size());) {
    const int len = CharLength(s, i);
    const auto b = static_cast<unsigned char>(s[i]);
    if (len == 2 || b < 0x80) out.append(s, i, len);
    i += len;
  }
  return out;
}

}  // namespace cp949_chars
