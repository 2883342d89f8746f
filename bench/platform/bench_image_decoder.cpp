// Loading an image file: the decoder's whole path (file, decode, bottom-up BGR rows padded to 4
// bytes) beside the bare library decode of the same file, whose difference is the conversion.
#include <benchmark/benchmark.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "image_decoder.h"

namespace {

// A 1280 x 720 picture with alpha (or without), written once per run.
const std::string& Picture(bool alpha) {
  static std::string paths[2];
  std::string& path = paths[alpha ? 1 : 0];
  if (path.empty()) {
    char name[] = "/tmp/kv_bench_image_XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path = name;
    const int w = 1280, h = 720, n = alpha ? 4 : 3;
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * n);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>((i * 7) ^ (i >> 9));
    stbi_write_png(path.c_str(), w, h, n, px.data(), w * n);
  }
  return path;
}

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

void BM_LibraryDecode(benchmark::State& state) {
  const std::string& path = Picture(state.range(0) != 0);
  for (auto _ : state) {
    int w, h, n;
    unsigned char* p = stbi_load(path.c_str(), &w, &h, &n, 0);
    benchmark::DoNotOptimize(p);
    stbi_image_free(p);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1280 * 720);
}
BENCHMARK(BM_LibraryDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DecodeImageFile(benchmark::State& state) {
  const std::u16string path = Wide(Picture(state.range(0) != 0));
  for (auto _ : state) {
    DecodedImage out;
    benchmark::DoNotOptimize(DecodeImageFile(path.c_str(), &out));
    benchmark::DoNotOptimize(out.rows.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1280 * 720);
}
BENCHMARK(BM_DecodeImageFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
