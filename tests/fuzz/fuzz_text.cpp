// Code page 949 and UTF-8 text through the code-page conversions, the text engine's drawing and
// measuring, and a text box's key, character and pointer input.
//
// The input: byte 0 picks the box's format; the bytes up to the first NUL are the text that is
// converted, drawn and measured and that the box starts with; every byte pair after it is one
// input event (kind, value). The box runs without a window or GL: where its drawing would place
// the caret, the target hands it the glyphs the text engine measured.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cp949_chars.h"
#include "gx_font.h"
#include "text_box.h"
#include "text_stash.h"
#include "win32.h"

namespace {

TextStash* Stash() {
  static TextStash* stash = [] {
    TextStashParams p;
    p.width = 512;
    p.height = 512;
    p.update = [](void*, int*, const unsigned char*) {};
    p.draw = [](void*, const float*, const float*, const unsigned int*, int) {};
    TextStash* s = TextStash::Create(p);
    if (!s || s->AddFontFile("sans", KV_FUZZ_FONT) < 0) std::abort();
    return s;
  }();
  return stash;
}

// Both directions at the exact size the sizing call asked for, and once into a buffer that is
// too small, which must fail without writing past it.
std::u16string ToWide(UINT codePage, const std::string& text) {
  const int n = static_cast<int>(text.size());
  const int need = MultiByteToWideChar(codePage, 0, text.data(), n, nullptr, 0);
  if (need < 0 || (n > 0 && need == 0)) std::abort();
  std::u16string wide(static_cast<size_t>(need), u'\0');
  if (need > 0 && MultiByteToWideChar(codePage, 0, text.data(), n, wide.data(), need) != need)
    std::abort();
  if (need > 1) {
    std::vector<WCHAR> small(static_cast<size_t>(need / 2));
    if (MultiByteToWideChar(codePage, 0, text.data(), n, small.data(), need / 2) != 0) std::abort();
  }
  return wide;
}

std::string FromWide(UINT codePage, const std::u16string& wide) {
  const int n = static_cast<int>(wide.size());
  const int need = WideCharToMultiByte(codePage, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
  if (need < 0 || (n > 0 && need == 0)) std::abort();
  std::string out(static_cast<size_t>(need), '\0');
  BOOL usedDefault = FALSE;
  if (need > 0 && WideCharToMultiByte(codePage, 0, wide.data(), n, out.data(), need, nullptr,
                                      codePage == CP_UTF8 ? nullptr : &usedDefault) != need)
    std::abort();
  if (need > 1) {
    std::vector<char> small(static_cast<size_t>(need / 2));
    if (WideCharToMultiByte(codePage, 0, wide.data(), n, small.data(), need / 2, nullptr,
                            nullptr) != 0)
      std::abort();
  }
  return out;
}

void DrawAndMeasure(const std::string& utf8) {
  TextStash* s = Stash();
  s->state.font = 0;
  s->state.size = 18.0f;
  s->state.align = ALIGN_LEFT | ALIGN_MIDDLE;
  float bounds[4];
  s->TextBounds(0.0f, 0.0f, utf8.c_str(), utf8.c_str() + utf8.size(), bounds);
  s->DrawText(0.0f, 0.0f, utf8.c_str());
  s->Flush();
}

// The glyph starts of text as the box's drawing measures them.
int Glyphs(const std::string& cp949, tagGlyphPosition* glyphs, int max, float* lastX) {
  char* utf8 = gxFont::ANSItoUTF8(cp949.c_str());
  int n = 0;
  *lastX = 0.0f;
  if (utf8) {
    TextStash* s = Stash();
    s->state.size = 16.0f;
    float bounds[4];
    *lastX = s->TextBounds(0.0f, 0.0f, utf8, nullptr, bounds);
    TextIter iter;
    GlyphQuad q;
    if (s->TextIterInit(&iter, 0.0f, 0.0f, utf8, nullptr)) {
      while (n < max && s->TextIterNext(&iter, &q)) {
        glyphs[n].str = nullptr;  // points into the freed conversion otherwise
        glyphs[n].x = iter.x;
        glyphs[n].minx = std::min(iter.x, q.x0);
        glyphs[n].maxx = std::max(iter.nextx, q.x1);
        ++n;
      }
    }
    std::free(utf8);
  }
  return n;
}

// The box's promises: whole characters only, caret and selection between them.
bool AtBoundary(const std::string& s, int at) {
  if (at == -1) return true;
  int i = 0;
  while (i < at) i = cp949_chars::Next(s, i);
  return i == at;
}

void CheckBox(const TextBox& box) {
  const std::string& b = box.editBuffer;
  if (b.size() > static_cast<size_t>(TextBox::kMaxTextBytes)) std::abort();
  if (box.cursorPos < -1 || box.cursorPos > static_cast<int>(b.size())) std::abort();
  if (box.selectionPos < -1 || box.selectionPos > static_cast<int>(b.size())) std::abort();
  if (!AtBoundary(b, box.cursorPos) || !AtBoundary(b, box.selectionPos)) std::abort();
  if (cp949_chars::WithoutBrokenBytes(b) != b) std::abort();
}

const char* const kFormats[] = {"",           "[0-9]*",          "[0-9]{1,3}(\\.[0-9]{1,3}){0,3}",
                                "[a-zA-Z ]*", "\xB0\xA1*[0-9]*", "("};
const int kKeys[] = {37, 39, 268, 269, 8, 46, 13, 36, 35, 9};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  const char* bytes = reinterpret_cast<const char*>(data);
  const size_t textEnd = 1 + strnlen(bytes + 1, size - 1);  // at the NUL, or the end of the input
  const std::string text(bytes + 1, textEnd - 1);

  // The conversions both ways, from either code page, and UTF-16 taken from the raw bytes
  // (lone surrogates included).
  const std::u16string fromCp949 = ToWide(CP_ACP, text);
  const std::u16string fromUtf8 = ToWide(CP_UTF8, text);
  std::u16string raw(text.size() / 2, u'\0');
  std::memcpy(raw.data(), text.data(), raw.size() * 2);
  FromWide(CP_ACP, fromCp949);
  FromWide(CP_UTF8, fromUtf8);
  FromWide(CP_ACP, raw);
  const std::string utf8 = FromWide(CP_UTF8, fromCp949);
  const std::string rawUtf8 = FromWide(CP_UTF8, raw);
  // NUL-terminated input as the hosts pass it (length -1).
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);

  if (char* converted = gxFont::ANSItoUTF8(text.c_str())) {
    if (std::strcmp(converted, utf8.c_str()) != 0) std::abort();
    std::free(converted);
  }
  DrawAndMeasure(utf8);
  DrawAndMeasure(text);  // the raw bytes as UTF-8
  DrawAndMeasure(rawUtf8);

  TextBox box(nullptr, text, nullptr, "", 16);
  box.position = glm::ivec2(0, 0);
  box.size = glm::ivec2(200, 24);
  box.setSpinnable(data[0] & 0x80);
  box.setFormat(kFormats[(data[0] & 0x7F) % (sizeof(kFormats) / sizeof(kFormats[0]))]);
  box.focusEvent(true);
  CheckBox(box);
  tagGlyphPosition glyphs[64];
  for (size_t at = textEnd + 1; at + 1 < size; at += 2) {
    const uint8_t kind = data[at], value = data[at + 1];
    switch (kind % 9) {
      case 0:
        box.keyboardCharacterEvent(value);
        break;
      case 1:
        box.keyboardCharacterEvent(0xAC00u + value * 37u);  // Hangul syllables and beyond
        break;
      case 2:
        box.keyboardEvent(kKeys[value % 10], 0, 1 + (value >> 7), (value >> 4) & 3);
        break;
      case 3:
        box.mouseButtonEvent(glm::ivec2(value, 12), kind >> 7, (kind >> 6) & 1, value & 1);
        break;
      case 4:
        box.mouseDragEvent(glm::ivec2(value, 12), glm::ivec2(1, 0), 0, 0);
        break;
      case 5: {
        float lastX = 0.0f;
        const int n = Glyphs(box.editBuffer, glyphs, 64, &lastX);
        box.updateCursor(lastX, glyphs, n);
        break;
      }
      case 6:
        // As the screen moves the focus: the focused box loses it before anything gains it.
        if (box.focused) box.focusEvent(false);
        if (value & 1) box.focusEvent(true);
        break;
      case 7:
        box.deleteSelection();
        break;
      case 8:
        box.mouseMotionEvent(glm::ivec2(value + 100, value % 30), glm::ivec2(0, 0), 0, 0);
        break;
    }
    CheckBox(box);
  }
  if (box.focused) box.focusEvent(false);
  return 0;
}
