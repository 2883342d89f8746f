// Code-page conversion between UTF-16 and UTF-8 or code page 949 (also the ANSI code page).
// Bad input is substituted, never rejected, as Windows does with flags 0.
#include <cstdint>
#include <cstring>

#include "win32.h"

namespace {

#include "cp949_table.inc"

constexpr UINT kAnsiCodePage = 949;
constexpr char16_t kReplacement = 0xFFFD;
constexpr char16_t kDbcsDefault = u'?';

bool IsCp949Lead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool IsCp949Trail(unsigned char b) { return b >= 0x41 && b <= 0xFE; }

// Reverse of the table: UTF-16 unit -> code page 949 bytes (0 where unmapped). Built once.
const unsigned short* Cp949Reverse() {
  static unsigned short* reverse = [] {
    auto* r = new unsigned short[65536]();
    for (int lead = 0; lead < 126; ++lead) {
      for (int trail = 0; trail < 190; ++trail) {
        unsigned short u = kCp949Table[lead][trail];
        if (u != 0 && r[u] == 0)
          r[u] = static_cast<unsigned short>(((lead + 0x81) << 8) | (trail + 0x41));
      }
    }
    return r;
  }();
  return reverse;
}

// Output of a conversion: counts the units (a zero capacity asks for the size) or writes them,
// failing once the buffer is full, as Windows does.
template <typename Unit>
class Sink {
 public:
  Sink(Unit* dest, int capacity) : dest_(dest), capacity_(capacity) {}
  void Put(Unit u) {
    if (capacity_ != 0 && (dest_ == nullptr || count_ >= capacity_)) {
      overflow_ = true;
      return;
    }
    if (capacity_ != 0) dest_[count_] = u;
    if (count_ < INT32_MAX) ++count_;
  }
  void Put(const Unit* units, size_t n) {
    for (size_t i = 0; i < n; ++i) Put(units[i]);
  }
  int Result() const { return overflow_ ? 0 : count_; }

 private:
  Unit* dest_;
  int capacity_;
  int count_ = 0;
  bool overflow_ = false;
};

void DecodeCp949(const unsigned char* s, size_t n, Sink<WCHAR>& out) {
  for (size_t i = 0; i < n;) {
    unsigned char b = s[i];
    if (b < 0x80) {
      out.Put(b);
      ++i;
    } else if (IsCp949Lead(b) && i + 1 < n && IsCp949Trail(s[i + 1])) {
      unsigned short u = kCp949Table[b - 0x81][s[i + 1] - 0x41];
      out.Put(u ? u : kDbcsDefault);
      i += 2;
    } else {
      // A stray byte, a lead byte without a valid trail, or a lead byte cut off at the end:
      // only this byte is replaced, and what follows is read afresh.
      out.Put(kDbcsDefault);
      ++i;
    }
  }
}

void DecodeUtf8(const unsigned char* s, size_t n, Sink<WCHAR>& out) {
  for (size_t i = 0; i < n;) {
    unsigned char b = s[i];
    if (b < 0x80) {
      out.Put(b);
      ++i;
      continue;
    }
    int len;
    uint32_t cp;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2, cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3, cp = b & 0x0F;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;  // no encoded surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4, cp = b & 0x07;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      out.Put(kReplacement);
      ++i;
      continue;
    }
    // One U+FFFD for the longest valid prefix of a broken sequence (the maximal subpart).
    size_t j = 1;
    bool complete = true;
    for (; j < static_cast<size_t>(len); ++j) {
      if (i + j >= n) {
        complete = false;
        break;
      }
      unsigned char c = s[i + j];
      unsigned char clo = j == 1 ? lo : 0x80, chi = j == 1 ? hi : 0xBF;
      if (c < clo || c > chi) {
        complete = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!complete) {
      out.Put(kReplacement);
      i += j;
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.Put(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.Put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.Put(static_cast<char16_t>(cp));
    }
    i += len;
  }
}

void EncodeUtf8(const char16_t* s, size_t n, Sink<char>& out) {
  for (size_t i = 0; i < n; ++i) {
    uint32_t cp = s[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;  // an unpaired surrogate
    }
    if (cp < 0x80) {
      out.Put(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.Put(static_cast<char>(0xC0 | (cp >> 6)));
      out.Put(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.Put(static_cast<char>(0xE0 | (cp >> 12)));
      out.Put(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.Put(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.Put(static_cast<char>(0xF0 | (cp >> 18)));
      out.Put(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.Put(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.Put(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
}

// Returns whether the default character was used.
bool EncodeCp949(const char16_t* s, size_t n, const char* default_char, size_t default_len,
                 Sink<char>& out) {
  const unsigned short* reverse = Cp949Reverse();
  bool used_default = false;
  for (size_t i = 0; i < n; ++i) {
    char16_t u = s[i];
    if (u < 0x80) {
      out.Put(static_cast<char>(u));
    } else if (unsigned short mb = reverse[u]) {
      out.Put(static_cast<char>(mb >> 8));
      out.Put(static_cast<char>(mb & 0xFF));
    } else {
      out.Put(default_char, default_len);
      used_default = true;
    }
  }
  return used_default;
}

bool IsDbcs(UINT code_page) { return code_page == CP_ACP || code_page == kAnsiCodePage; }

}  // namespace

extern "C" {

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar) {
  if (lpMultiByteStr == nullptr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
      dwFlags != 0 || (CodePage != CP_UTF8 && !IsDbcs(CodePage))) {
    return 0;
  }
  const size_t n =
      cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
  const auto* bytes = reinterpret_cast<const unsigned char*>(lpMultiByteStr);
  Sink<WCHAR> out(lpWideCharStr, cchWideChar);
  if (CodePage == CP_UTF8) {
    DecodeUtf8(bytes, n, out);
  } else {
    DecodeCp949(bytes, n, out);
  }
  return out.Result();
}

int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCCH lpDefaultChar,
                               LPBOOL lpUsedDefaultChar) {
  if (lpWideCharStr == nullptr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
      dwFlags != 0 || (CodePage != CP_UTF8 && !IsDbcs(CodePage))) {
    return 0;
  }
  // UTF-8 has no default character; Windows refuses the two arguments for it.
  if (CodePage == CP_UTF8 && (lpDefaultChar != nullptr || lpUsedDefaultChar != nullptr)) return 0;
  size_t n = 0;
  if (cchWideChar == -1) {
    while (lpWideCharStr[n] != 0) ++n;
    ++n;
  } else {
    n = static_cast<size_t>(cchWideChar);
  }
  Sink<char> out(lpMultiByteStr, cbMultiByte);
  if (CodePage == CP_UTF8) {
    EncodeUtf8(lpWideCharStr, n, out);
  } else {
    const char* default_char = "?";
    size_t default_len = 1;
    if (lpDefaultChar != nullptr && lpDefaultChar[0] != 0) {
      const auto b0 = static_cast<unsigned char>(lpDefaultChar[0]);
      const auto b1 = static_cast<unsigned char>(lpDefaultChar[1]);
      default_char = lpDefaultChar;
      default_len = IsCp949Lead(b0) && IsCp949Trail(b1) ? 2 : 1;
    }
    const bool used = EncodeCp949(lpWideCharStr, n, default_char, default_len, out);
    if (lpUsedDefaultChar != nullptr) *lpUsedDefaultChar = used ? TRUE : FALSE;
  }
  return out.Result();
}

}  // extern "C"
