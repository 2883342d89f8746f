// The text path of every toolkit draw: ANSI (code page 949) to UTF-16 to UTF-8, each step
// asking for the size first, as the font code does.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "win32.h"

namespace {

std::string KoreanLabel(size_t syllables) {
  std::string s;
  for (size_t i = 0; i < syllables; ++i) s += (i % 4 == 3) ? " " : "\xB0\xA1";  // U+AC00 and spaces
  return s;
}

void BM_AnsiToUtf8(benchmark::State& state) {
  const std::string text = KoreanLabel(static_cast<size_t>(state.range(0)));
  std::vector<WCHAR> wide;
  std::vector<char> utf8;
  for (auto _ : state) {
    const int n =
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    wide.resize(static_cast<size_t>(n) + 1);
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    wide[static_cast<size_t>(n)] = 0;
    const int m = WideCharToMultiByte(CP_UTF8, 0, wide.data(), -1, nullptr, 0, nullptr, nullptr);
    utf8.resize(static_cast<size_t>(m));
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), -1, utf8.data(), m, nullptr, nullptr);
    benchmark::DoNotOptimize(utf8.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_AnsiToUtf8)->Arg(8)->Arg(64)->Arg(1024);

void BM_SyllableTo949(benchmark::State& state) {
  // The input routing's per-character conversion of a typed Hangul syllable.
  WCHAR c = 0xAC00;
  char out[3];
  for (auto _ : state) {
    WideCharToMultiByte(949, 0, &c, 1, out, 3, "?", nullptr);
    benchmark::DoNotOptimize(out);
    c = static_cast<WCHAR>(c == 0xD7A3 ? 0xAC00 : c + 1);
  }
}
BENCHMARK(BM_SyllableTo949);

}  // namespace
