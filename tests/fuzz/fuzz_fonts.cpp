// Font files through TextStash::AddFontMemory, then a string of Latin letters, Hangul, digits
// and icon code points drawn and measured at a few sizes on a small atlas (so it fills and
// resets). The stash runs without GL: its callbacks only count.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "text_stash.h"

namespace {

struct Counts {
  long long texels = 0;
  long long vertices = 0;
};

const char kText[] =
    "Ag \xEA\xB0\x80\xEB\x82\x98\xED\x95\x9C 0123 \xEF\x80\x80\xEE\x80\x80 W\xC3\xA9 "
    "\xF0\x9F\x98\x80 fi";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  Counts counts;
  TextStashParams p;
  p.width = 256;
  p.height = 256;
  p.user = &counts;
  p.update = [](void* u, int* r, const unsigned char*) {
    static_cast<Counts*>(u)->texels += static_cast<long long>(r[2] - r[0]) * (r[3] - r[1]);
  };
  p.draw = [](void* u, const float*, const float*, const unsigned int*, int n) {
    static_cast<Counts*>(u)->vertices += n;
  };
  TextStash* stash = TextStash::Create(p);
  if (!stash) std::abort();
  auto* copy = static_cast<unsigned char*>(std::malloc(size ? size : 1));
  if (size) std::memcpy(copy, data, size);
  const int font = stash->AddFontMemory("fuzz", copy, static_cast<int>(size));
  if (font >= 0) {
    const float sizes[] = {9.0f, 16.0f, 48.0f, 130.0f};
    const int aligns[] = {ALIGN_LEFT | ALIGN_BASELINE, ALIGN_CENTER | ALIGN_MIDDLE,
                          ALIGN_RIGHT | ALIGN_TOP, ALIGN_LEFT | ALIGN_BOTTOM};
    for (int i = 0; i < 4; ++i) {
      stash->state.font = font;
      stash->state.size = sizes[i];
      stash->state.align = aligns[i];
      float bounds[4];
      stash->TextBounds(3.0f, 40.0f, kText, nullptr, bounds);
      stash->DrawText(3.0f, 40.0f, kText);
      float miny, maxy;
      stash->LineBounds(40.0f, &miny, &maxy);
    }
    stash->Flush();
  }
  TextStash::Delete(stash);
  return 0;
}
