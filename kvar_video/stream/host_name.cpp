/*
 * Decides whether a text is purely a host by trying it as a dotted name and then as an IPv6
 * literal. An IPv4 address is accepted through the name check, its numbers being valid labels; the
 * separate IPv4 check serves only the tail of an IPv6 literal. Nothing is resolved, copied or
 * changed: each check walks views into the caller's text.
 */
#include "host_name.h"

namespace {

// Explicit ASCII ranges keep the answer independent of the locale and refuse bytes above 127.
bool IsAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Dot-separated labels of letters, digits, '-' and '_' (not at a label's ends), as recorders'
// names and IPv4 addresses are written; one trailing dot is allowed.
bool IsDnsName(std::string_view host) {
  if (host.size() > 253) return false;
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  if (host.empty()) return false;
  size_t start = 0;
  // The bound includes the size itself so that an empty last label is seen: "a.." loses one dot,
  // and the second pass finds nothing after "a." and refuses it.
  while (start <= host.size()) {
    size_t end = host.find('.', start);
    if (end == std::string_view::npos) end = host.size();
    const std::string_view label = host.substr(start, end - start);
    if (label.empty() || label.size() > 63 || !IsAlnum(label.front()) || !IsAlnum(label.back())) {
      return false;
    }
    for (char c : label) {
      if (!IsAlnum(c) && c != '-' && c != '_') return false;
    }
    start = end + 1;
  }
  return true;
}

bool IsAllHex(std::string_view s) {
  for (char c : s) {
    if (!IsHex(c)) return false;
  }
  return true;
}

bool IsIpv4Literal(std::string_view s) {
  int parts = 0;
  size_t start = 0;
  for (;;) {
    size_t end = s.find('.', start);
    if (end == std::string_view::npos) end = s.size();
    const std::string_view part = s.substr(start, end - start);
    // At most three digits also keeps value at 999 or less, so it cannot overflow.
    if (part.empty() || part.size() > 3) return false;
    int value = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    if (value > 255 || ++parts > 4) return false;
    if (end == s.size()) return parts == 4;
    start = end + 1;
  }
}

// An IPv6 literal, with or without brackets: groups of up to four hex digits, at most one
// "::", optionally ending in an IPv4 address.
bool IsIpv6Literal(std::string_view s) {
  // Brackets come off only as a pair; a single one left over fails the hex test.
  if (s.size() >= 2 && s.front() == '[' && s.back() == ']') s = s.substr(1, s.size() - 2);
  if (s.size() < 2 || s.size() > 45) return false;
  int groups = 0;
  bool compressed = false;
  size_t i = 0;
  if (s.substr(0, 2) == "::") {
    compressed = true;
    // A bare "::" ends here: the loop is skipped and zero groups pass as compressed.
    i = 2;
  } else if (s.front() == ':') {
    return false;
  }
  while (i < s.size()) {
    size_t end = s.find(':', i);
    if (end == std::string_view::npos) end = s.size();
    const std::string_view part = s.substr(i, end - i);
    if (end == s.size() && part.find('.') != std::string_view::npos) {
      if (!IsIpv4Literal(part)) return false;
      groups += 2;
      break;
    }
    if (part.empty() || part.size() > 4 || !IsAllHex(part)) return false;
    ++groups;
    if (end == s.size()) break;
    if (end + 1 < s.size() && s[end + 1] == ':') {
      if (compressed) return false;
      compressed = true;
      // Skips both colons. "1::" then ends the loop normally, while a third colon gives an empty
      // part and is refused.
      i = end + 2;
    } else {
      i = end + 1;
      if (i == s.size()) return false;  // a lone ':' at the end
    }
  }
  // "::" must stand for at least one group, so eight written groups are valid only without it.
  return compressed ? groups < 8 : groups == 8;
}

}  // namespace

bool IsPlainHostName(std::string_view host) { return IsDnsName(host) || IsIpv6Literal(host); }
