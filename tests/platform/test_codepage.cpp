// Code pages, OLE strings, UTF-16 file names and the tick count.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "win32.h"

namespace {

// Converts in two passes: a zero capacity asks for the length, then the second call fills a string
// of that size. Each conversion therefore also checks that the measured length and the written
// length agree.
std::u16string ToWide(UINT cp, const std::string& bytes) {
  const int n =
      MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(n), u'\0');
  EXPECT_EQ(
      n, MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n));
  return out;
}

// The same two passes in the other direction. used_default goes to both calls, so the caller sees
// the value left by the second one; it stays null for UTF-8, which the callers here convert
// without asking for the flag.
std::string ToBytes(UINT cp, const std::u16string& wide, BOOL* used_default = nullptr) {
  const int n = WideCharToMultiByte(cp, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, used_default);
  std::string out(static_cast<size_t>(n), '\0');
  EXPECT_EQ(n, WideCharToMultiByte(cp, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                                   nullptr, used_default));
  return out;
}

struct Decoding {
  const char* name;
  UINT code_page;
  std::string bytes;
  std::u16string expected;
};

void PrintTo(const Decoding& d, std::ostream* os) { *os << d.name; }

class DecodeTest : public ::testing::TestWithParam<Decoding> {};

TEST_P(DecodeTest, ConvertsAndSubstitutesBadInput) {
  EXPECT_EQ(ToWide(GetParam().code_page, GetParam().bytes), GetParam().expected);
}

// The bad-input rows fix how many bytes one substitute stands for. In code page 949 the bytes B0
// 20 78 give "? x": the lead alone becomes a question mark and the space is read again as a
// character. In UTF-8 the encoded surrogate ED A0 80 gives three U+FFFD, one per byte, while the
// truncated EA B0 gives a single one. Utf8Astral expects two UTF-16 units, a surrogate pair.
INSTANTIATE_TEST_SUITE_P(
    CodePages, DecodeTest,
    ::testing::Values(Decoding{"Cp949Hangul", 949, "\xB0\xA1\xB3\xAA", u"\uAC00\uB098"},
                      Decoding{"AnsiIs949", CP_ACP, "A\xB0\xA1z", u"A\uAC00z"},
                      Decoding{"Cp949ExtendedRow", 949, "\x81\x41", u"\uAC02"},
                      Decoding{"Cp949LeadWithBadTrail", 949, "\xB0\x20x", u"? x"},
                      Decoding{"Cp949StrayBytes", 949, "\x80\xFF", u"??"},
                      Decoding{"Cp949TruncatedLead", 949, "ab\xB0", u"ab?"},
                      Decoding{"Utf8Hangul", CP_UTF8, "\xEA\xB0\x80", u"\uAC00"},
                      Decoding{"Utf8Astral", CP_UTF8, "\xF0\x9F\x98\x80", u"\U0001F600"},
                      Decoding{"Utf8Invalid", CP_UTF8,
                               "a\xFF"
                               "b\xC0\xAF",
                               u"a\uFFFDb\uFFFD\uFFFD"},
                      Decoding{"Utf8EncodedSurrogate", CP_UTF8, "\xED\xA0\x80",
                               u"\uFFFD\uFFFD\uFFFD"},
                      Decoding{"Utf8Truncated", CP_UTF8, "x\xEA\xB0", u"x\uFFFD"}),
    [](const ::testing::TestParamInfo<Decoding>& i) { return std::string(i.param.name); });

TEST(CodePage, EncodesHangulToCp949AndUtf8) {
  EXPECT_EQ(ToBytes(949, u"\uAC00"), "\xB0\xA1");
  EXPECT_EQ(ToBytes(CP_ACP, u"a\uD7A3"), "a\xC6\x52");
  EXPECT_EQ(ToBytes(CP_UTF8, u"\uAC00\U0001F600"), "\xEA\xB0\x80\xF0\x9F\x98\x80");
  // The literals are split because b is a hex digit: written together, the escape would take it in
  // as part of the number.
  EXPECT_EQ(ToBytes(CP_UTF8,
                    u"a\xD800"
                    "b"),
            "a\xEF\xBF\xBD"
            "b");  // unpaired surrogate
}

TEST(CodePage, UnmappableCharactersUseTheDefaultCharacter) {
  BOOL used = FALSE;
  EXPECT_EQ(ToBytes(949, u"x\u0E01y", &used), "x?y");  // Thai has no code page 949 form
  EXPECT_TRUE(used);
  // used is still TRUE from the conversion before, so this also shows that a conversion without
  // substitutions writes FALSE rather than leaving the flag alone.
  EXPECT_EQ(ToBytes(949, u"xy", &used), "xy");
  EXPECT_FALSE(used);
  char out[4] = {};
  const WCHAR thai[] = {0x0E01};
  EXPECT_EQ(WideCharToMultiByte(949, 0, thai, 1, out, 4, "*", nullptr), 1);
  EXPECT_EQ(out[0], '*');
  // UTF-8 has no default character: Windows refuses one.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, thai, 1, out, 4, "*", nullptr), 0);
}

TEST(CodePage, EveryCp949CharacterRoundTrips) {
  int mapped = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x41; trail <= 0xFE; ++trail) {
      const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      WCHAR w[2] = {};
      // Even an unmapped pair in this range must come out as exactly one unit. That differs from a
      // trail such as 0x20, which is kept as a character of its own.
      ASSERT_EQ(MultiByteToWideChar(949, 0, in, 2, w, 2), 1);
      // A real question mark is the single byte 0x3F, so here it can only be the substitute for a
      // pair without a mapping.
      if (w[0] == u'?') continue;
      ++mapped;
      char back[4] = {};
      ASSERT_EQ(WideCharToMultiByte(949, 0, w, 1, back, 4, nullptr, nullptr), 2);
      EXPECT_EQ(std::string(back, 2), std::string(in, 2)) << std::hex << lead << " " << trail;
    }
  }
  // Without a lower bound the test would also pass if every pair were skipped as unmapped.
  EXPECT_GT(mapped, 17000);
  // All 11,172 Hangul syllables have a code page 949 form.
  for (char16_t u = 0xAC00; u <= 0xD7A3; ++u) {
    char back[4] = {};
    ASSERT_EQ(WideCharToMultiByte(949, 0, &u, 1, back, 4, nullptr, nullptr), 2) << std::hex << u;
  }
}

TEST(CodePage, LengthsBuffersAndTerminator) {
  // -1 takes the text with its NUL; a zero capacity asks for the size; a short buffer fails.
  EXPECT_EQ(MultiByteToWideChar(949, 0, "\xB0\xA1", -1, nullptr, 0), 2);
  WCHAR one[1];
  // The syllable and its NUL need two units, so a capacity of one fails with 0 instead of
  // returning a shortened text.
  EXPECT_EQ(MultiByteToWideChar(949, 0, "\xB0\xA1", -1, one, 1), 0);
  WCHAR two[2];
  EXPECT_EQ(MultiByteToWideChar(949, 0, "\xB0\xA1", -1, two, 2), 2);
  EXPECT_EQ(two[0], 0xAC00);
  EXPECT_EQ(two[1], 0);
  // U+AC00 takes three bytes in UTF-8, and the NUL makes four.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\uAC00", -1, nullptr, 0, nullptr, nullptr), 4);
  // Refused outright: empty input, null input, unknown code pages and flags.
  EXPECT_EQ(MultiByteToWideChar(949, 0, "a", 0, nullptr, 0), 0);
  EXPECT_EQ(MultiByteToWideChar(949, 0, nullptr, 1, nullptr, 0), 0);
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "a", 1, nullptr, 0), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 8, "a", 1, nullptr, 0), 0);
}

TEST(OleString, KeepsLengthPrefixAndTerminator) {
  // Only two of the three source characters are taken, so the terminator at s[2] must have been
  // added by the allocation and not copied from the source.
  BSTR s = SysAllocStringLen(u"\uAC00bc", 2);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s[0], 0xAC00);
  EXPECT_EQ(s[1], u'b');
  EXPECT_EQ(s[2], 0);
  // A BSTR points just past a 32-bit length that counts bytes without the terminator: two
  // characters of two bytes give 4. memcpy reads it without an aliasing cast.
  uint32_t bytes;
  std::memcpy(&bytes, reinterpret_cast<char*>(s) - 4, 4);
  EXPECT_EQ(bytes, 4u);
  SysFreeString(s);
  // With no source the three characters have no defined content, so only the terminator behind
  // them is checked.
  BSTR blank = SysAllocStringLen(nullptr, 3);
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank[3], 0);
  SysFreeString(blank);
  SysFreeString(nullptr);
}

TEST(WideFileName, OpensUtf16PathsAndRefusesBrokenOnes) {
  char dir_template[] = "/tmp/platform_wfopen_XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::string dir = dir_template;
  std::u16string path;
  // The template and the letters mkdtemp fills in are ASCII, so widening byte by byte gives
  // correct UTF-16.
  for (char c : dir) path.push_back(static_cast<char16_t>(c));
  path += u"/\uAC00\uB098.txt";
  FILE* f = _wfopen(path.c_str(), u"wb, ccs=UTF-8");
  ASSERT_NE(f, nullptr);
  std::fputs("ok", f);
  std::fclose(f);
  FILE* check = std::fopen((dir + "/\xEA\xB0\x80\xEB\x82\x98.txt").c_str(), "rb");
  ASSERT_NE(check, nullptr) << "the name reaches the file system as UTF-8";
  std::fclose(check);
  std::remove((dir + "/\xEA\xB0\x80\xEB\x82\x98.txt").c_str());
  rmdir(dir.c_str());

  // 0xD800 is a high surrogate and needs a low one after it; followed by x, the name has no valid
  // UTF-8 form.
  const WCHAR broken[] = {u'/', u't', u'm', u'p', u'/', 0xD800, u'x', 0};
  EXPECT_EQ(_wfopen(broken, u"wb"), nullptr);
  EXPECT_EQ(_wfopen(nullptr, u"rb"), nullptr);
}

TEST(Tick, CountsMillisecondsAcrossASleep) {
  const DWORD start = GetTickCount();
  Sleep(30);
  // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFF0 to 0x0000000E it
  // gives 30.
  const DWORD elapsed = GetTickCount() - start;
  // The lower bound leaves one millisecond of slack, and the upper one is wide so that a busy
  // machine does not fail the test.
  EXPECT_GE(elapsed, 29u);
  EXPECT_LT(elapsed, 5000u);
}

}  // namespace
