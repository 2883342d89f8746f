// gxFont: one font of FONT_LIST over its own glyph atlas, and the atlas's OpenGL callbacks.
// Render thread with the screen's context current, except ANSItoUTF8.
#include "font_internal.h"
#include "gx_font.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "text_stash.h"
#include "win32.h"

namespace {

struct FontFile {
  const char* path;
  const char* name;
};

// The position in this array is the FONT_LIST value, so an entry and its enumerator must move
// together. Names may repeat because each gxFont adds a single font to a stash of its own.
const FontFile kFontList[FONT_LIST_COUNT] = {
    {"./Common/Fonts/NanumGothic.ttf", "sans-bold"},
    {"./Common/Fonts/NanumSquareB.ttf", "sans-bold"},
    {"./Common/Fonts/Roboto-Bold.ttf", "sans-bold"},
    {"./Common/Fonts/NaverNanumSquare/NanumSquareL.ttf", "sans-bold"},
    {"./Common/Fonts/NaverNanumSquare/NanumSquareR.ttf", "sans-bold"},
    {"./Common/Fonts/NaverNanumSquare/NanumSquareB.ttf", "sans-bold"},
    {"./Common/Fonts/NaverNanumSquare/NanumSquareEB.ttf", "sans-bold"},
    {"./Common/Fonts/NaverNanumSquareRound/NanumSquareRoundL.ttf", "sans-bold"},
    {"./Common/Fonts/NaverNanumSquareRound/NanumSquareRoundR.ttf", "sans-bold"},
    {"./Common/Fonts/NaverNanumSquareRound/NanumSquareRoundB.ttf", "sans-bold"},
    {"./Common/Fonts/NaverNanumSquareRound/NanumSquareRoundEB.ttf", "sans-bold"},
    {"./Common/Fonts/NaverNanumSquareNeo/NanumSquareNeo-aLt.ttf", "sans-bold"},
    {"./Common/Fonts/NaverNanumSquareNeo/NanumSquareNeo-bRg.ttf", "sans-bold"},
    {"./Common/Fonts/NaverNanumSquareNeo/NanumSquareNeo-cBd.ttf", "sans-bold"},
    {"./Common/Fonts/NaverNanumSquareNeo/NanumSquareNeo-dEb.ttf", "sans-bold"},
    {"./Common/Fonts/NaverNanumSquareNeo/NanumSquareNeo-eHv.ttf", "sans-bold"},
    {"./Common/Fonts/entypo.ttf", "icons"},
    {"./Common/Fonts/Segoe-Fluent-Icons.ttf", "icons"},
    {"./Common/Fonts/font-icons.ttf", "icons"},
    {"./Common/Fonts/FluentSystemIcons-Resizable.ttf", "icons"},
};

// Each font has its own atlas: at one alpha byte per texel, 2048 x 2048 comes to 4,194,304 bytes.
constexpr int kAtlasSize = 2048;

// Printed whatever the log flags say.
void PrintStdout(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

// Low 8 bits of the integer part of v, as two's complement would give them; NaN and infinities
// give 0 (a plain cast would be undefined outside the int range).
unsigned int LowByte(float v) {
  if (!std::isfinite(v)) return 0;
  // 300.7 truncates to 300 and leaves 44; -1.5 truncates to -1, stays -1 after fmod and becomes
  // 255 once 256 is added.
  const double m = std::fmod(std::trunc(static_cast<double>(v)), 256.0);
  return static_cast<unsigned int>(m < 0 ? m + 256.0 : m) & 0xFFu;
}

// ------------------------------------------------------------------------------------------------
// OpenGL callbacks of the atlas

struct GlStashTexture {
  // 0 while there is no texture; the update and draw callbacks then return without calling OpenGL.
  GLuint texture = 0;
  HGLRC context = nullptr;  // the context the texture's number belongs to
  int width = 0;
  int height = 0;
};

// A texture number means something only in its own context: anywhere else it names another
// texture, or none. Where that context is not current the texture is left to it; it goes with
// the context, which its render thread deletes as it ends.
void ForgetTexture(GlStashTexture* gl) {
  if (gl->texture && gl->context == wglGetCurrentContext()) glDeleteTextures(1, &gl->texture);
  gl->texture = 0;
  gl->context = nullptr;
}

// Returns 1, or 0 when OpenGL gives no texture name. Whatever the record held is dropped first, so
// a repeated call does not lose track of an earlier texture.
int GlStashRenderCreate(void* user, int width, int height) {
  auto* gl = static_cast<GlStashTexture*>(user);
  ForgetTexture(gl);
  glGenTextures(1, &gl->texture);
  if (!gl->texture) return 0;
  gl->context = wglGetCurrentContext();
  gl->width = width;
  gl->height = height;
  glBindTexture(GL_TEXTURE_2D, gl->texture);
  // Null pixels only reserve the storage; glyph bytes arrive through GlStashRenderUpdate.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, width, height, 0, GL_ALPHA, GL_UNSIGNED_BYTE, nullptr);
  // Only level 0 exists, and the default minifying filter wants mipmaps: without this line the
  // texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  return 1;
}

// rect is x0, y0, x1, y1 in texels with the far edges excluded, and image is the start of the
// whole atlas, not of the rectangle. At a width of 2048, {10, 20, 30, 25} sends 20 x 5 texels
// starting at byte 20 * 2048 + 10 = 40970.
void GlStashRenderUpdate(void* user, int* rect, const unsigned char* image) {
  auto* gl = static_cast<GlStashTexture*>(user);
  if (!gl->texture) return;
  // Row length and skips would distort later uploads such as GlImage's, so the pixel store state
  // is saved here and put back below.
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glBindTexture(GL_TEXTURE_2D, gl->texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, gl->width);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, rect[0]);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, rect[1]);
  glTexSubImage2D(GL_TEXTURE_2D, 0, rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1],
                  GL_ALPHA, GL_UNSIGNED_BYTE, image);
  glPopClientAttrib();
}

// count is in vertices: each has two floats in positions, two in texcoords and one packed colour,
// read as the bytes R, G, B, A.
void GlStashRenderDraw(void* user, const float* positions, const float* texcoords,
                       const unsigned int* colours, int count) {
  auto* gl = static_cast<GlStashTexture*>(user);
  if (!gl->texture) return;
  glBindTexture(GL_TEXTURE_2D, gl->texture);
  glEnable(GL_TEXTURE_2D);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(2, GL_FLOAT, sizeof(float) * 2, positions);
  glTexCoordPointer(2, GL_FLOAT, sizeof(float) * 2, texcoords);
  glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(unsigned int), colours);
  glDrawArrays(GL_TRIANGLES, 0, count);
  glDisable(GL_TEXTURE_2D);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
}

// Frees the record that CreateGlTextStash allocated, so user is dead afterwards.
void GlStashRenderDelete(void* user) {
  auto* gl = static_cast<GlStashTexture*>(user);
  ForgetTexture(gl);
  delete gl;
}

// A byte buffer on the stack for the usual caption, on the heap beyond it: drawing a cached
// string allocates nothing.
template <typename Unit, size_t N>
class ScratchBuffer {
 public:
  // The pointer holds until the next Get or the end of the buffer object, because the vector may
  // move its storage when it grows.
  Unit* Get(size_t n) {
    if (n <= N) return local_;
    heap_.resize(n);
    return heap_.data();
  }

 private:
  Unit local_[N];
  std::vector<Unit> heap_;
};

// ANSI code page bytes (len of them) to NUL-terminated UTF-8 in out; bad sequences are
// substituted by the conversion. Returns the UTF-8 text, "" when nothing converts.
const char* AnsiToUtf8Scratch(const char* text, size_t len, ScratchBuffer<WCHAR, 256>& wide,
                              ScratchBuffer<char, 768>& out) {
  // The upper bound keeps len within int, which the conversion calls take.
  if (len == 0 || len > 0x3fffffff) return "";
  const int n = static_cast<int>(len);
  const int wn = MultiByteToWideChar(CP_ACP, 0, text, n, nullptr, 0);
  if (wn <= 0) return "";
  WCHAR* w = wide.Get(static_cast<size_t>(wn));
  if (MultiByteToWideChar(CP_ACP, 0, text, n, w, wn) != wn) return "";
  // With explicit lengths neither count includes a NUL, so the terminator gets a byte of its own
  // below. A UTF-16 unit makes at most 3 bytes of UTF-8: up to 255 units fit both stack buffers,
  // 255 * 3 + 1 = 766.
  const int un = WideCharToMultiByte(CP_UTF8, 0, w, wn, nullptr, 0, nullptr, nullptr);
  if (un <= 0) return "";
  char* u = out.Get(static_cast<size_t>(un) + 1);
  if (WideCharToMultiByte(CP_UTF8, 0, w, wn, u, un, nullptr, nullptr) != un) return "";
  u[un] = 0;
  return u;
}

// Leaves the matrix mode and the modelview stack as they were, whatever the caller had. On a
// full stack a push would fail and the pop would then take the caller's matrix, so the matrix
// is kept aside instead.
class ModelviewScope {
 public:
  // Leaves GL_MODELVIEW selected whichever branch runs, so the code inside the scope can change
  // the matrix at once.
  ModelviewScope() {
    glGetIntegerv(GL_MATRIX_MODE, &mode_);
    if (mode_ != GL_MODELVIEW) glMatrixMode(GL_MODELVIEW);
    GLint depth = 0, max = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &max);
    pushed_ = depth < max;
    if (pushed_) {
      glPushMatrix();
    } else {
      glGetFloatv(GL_MODELVIEW_MATRIX, saved_);
    }
  }
  ~ModelviewScope() {
    // Selected again because the pop or load must reach the modelview stack even if the mode
    // changed inside the scope.
    glMatrixMode(GL_MODELVIEW);
    if (pushed_) {
      glPopMatrix();
    } else {
      glLoadMatrixf(saved_);
    }
    if (mode_ != GL_MODELVIEW) glMatrixMode(static_cast<GLenum>(mode_));
  }
  ModelviewScope(const ModelviewScope&) = delete;
  ModelviewScope& operator=(const ModelviewScope&) = delete;

 private:
  GLint mode_ = GL_MODELVIEW;
  bool pushed_ = true;
  GLfloat saved_[16] = {};
};

bool DrawableSize(float size) { return std::isfinite(size) && size > 0.0f; }

}  // namespace

const char* FontListPath(int index) {
  return index >= 0 && index < FONT_LIST_COUNT ? kFontList[index].path : nullptr;
}
const char* FontListName(int index) {
  return index >= 0 && index < FONT_LIST_COUNT ? kFontList[index].name : nullptr;
}

unsigned int PackTextColor(int r, int g, int b, int a) {
  // (255, 128, 0, 255) packs to 0xFF0080FF. The masks keep a negative or large channel out of its
  // neighbours: -1 counts as 255.
  return (static_cast<unsigned int>(r) & 0xFFu) | (static_cast<unsigned int>(g) & 0xFFu) << 8 |
         (static_cast<unsigned int>(b) & 0xFFu) << 16 |
         (static_cast<unsigned int>(a) & 0xFFu) << 24;
}

unsigned int PackTextColor(const Color& c) {
  return LowByte(c.r) | LowByte(c.g) << 8 | LowByte(c.b) << 16 | LowByte(c.a) << 24;
}

TextStash* CreateGlTextStash() {
  // A failed allocation gives a null stash, which the gxFont constructor reports and its methods
  // test for.
  auto* gl = new (std::nothrow) GlStashTexture();
  if (!gl) return nullptr;
  TextStashParams params;
  params.width = kAtlasSize;
  params.height = kAtlasSize;
  params.flags = 2;
  params.user = gl;
  params.create = GlStashRenderCreate;
  params.update = GlStashRenderUpdate;
  params.draw = GlStashRenderDraw;
  params.destroy = GlStashRenderDelete;
  return TextStash::Create(params);  // a failed stash has freed the record through destroy
}

// ------------------------------------------------------------------------------------------------

gxFont::gxFont() : gxFont(0) {}

// Failure shows in the members instead of an exception: without a stash, or with an index outside
// the list, fontIndex stays -1 and PrepareDraw turns later draws away.
gxFont::gxFont(int index)
    : Widget(),
      stash(nullptr),
      color(PackTextColor(0, 0, 0, 255)),
      fontIndex(-1),
      fontSize(16.0f),
      align(ALIGN_CENTER | ALIGN_MIDDLE) {
  stash = CreateGlTextStash();
  if (!stash) PrintStdout("Could not create stash.\n");
  if (stash && index >= 0 && index < FONT_LIST_COUNT)
    fontIndex = stash->AddFontFile(kFontList[index].name, kFontList[index].path);
  if (fontIndex == -1) PrintStdout("Could not add font normal.\n");
  if (stash) stash->state.align = align;
}

gxFont::~gxFont() { TextStash::Delete(stash); }

void gxFont::SetFontColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
  color = PackTextColor(r, g, b, a);
}

// Replaces both bits at once: ALIGN_LEFT with ALIGN_TOP gives 1 | 8 = 9. The stash sees the new
// value when a later call copies it into its state.
void gxFont::SetAlign(FONTAlign x, FONTAlign y) { align = x | y; }

// Goes through UTF-16. Null text and a failed conversion both give an empty string, so the result
// is null only when malloc fails.
char* gxFont::ANSItoUTF8(const char* text) {
  const size_t len = text ? std::strlen(text) : 0;
  char* result = nullptr;
  if (len > 0 && len <= 0x3fffffff) {
    const int n = static_cast<int>(len);
    const int wn = MultiByteToWideChar(CP_ACP, 0, text, n, nullptr, 0);
    BSTR wide = wn > 0 ? SysAllocStringLen(nullptr, static_cast<UINT>(wn)) : nullptr;
    if (wide && MultiByteToWideChar(CP_ACP, 0, text, n, wide, wn) == wn) {
      // The length -1 runs up to the NUL that SysAllocStringLen puts after the wn units, so un
      // already counts a terminator.
      const int un = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
      if (un > 0) {
        result = static_cast<char*>(std::malloc(static_cast<size_t>(un) + 1));
        if (result && WideCharToMultiByte(CP_UTF8, 0, wide, -1, result, un, nullptr, nullptr) != un)
          result[0] = 0;
        if (result) result[un] = 0;
      }
    }
    // Reached after a failure too; SysFreeString accepts null.
    SysFreeString(wide);
  }
  if (!result) {
    result = static_cast<char*>(std::malloc(1));
    if (result) result[0] = 0;
  }
  return result;
}

// Copies the members into the stash at each draw, because widgets write color and align directly.
// When it returns false the stash state is untouched.
bool gxFont::PrepareDraw(float size, bool copyAlign) {
  if (!stash || fontIndex < 0 || !DrawableSize(size)) return false;
  stash->state.size = size;
  stash->state.font = fontIndex;
  stash->state.color = color;
  if (copyAlign) stash->state.align = align;
  return true;
}

// Sends only the anchor point through the modelview and draws under the identity, so glyphs keep
// their size and stay upright. The matrix is column-major: scale 2 with translation (100, 50)
// takes (10, 5) to (120, 60). The modelview is overwritten, so the caller must hold a
// ModelviewScope.
void gxFont::DrawUtf8At(const char* utf8, float x, float y) {
  GLfloat m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  const float px = m[0] * x + m[4] * y + m[12];
  const float py = m[1] * x + m[5] * y + m[13];
  glLoadIdentity();
  stash->DrawText(px, py, utf8);
}

void gxFont::DrawString(std::string text, float x, float y, float size) {
  if (!PrepareDraw(size, true)) return;
  // DrawTexturedQuad leaves GL_REPLACE set, which would take alpha from the atlas alone. With an
  // alpha texture GL_BLEND keeps the text colour and multiplies the two alphas.
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
  ScratchBuffer<WCHAR, 256> wide;
  ScratchBuffer<char, 768> utf8;
  // strlen ends the text at its first NUL even if the std::string goes on. The result may point
  // into utf8, which must therefore outlive the draw.
  const char* u = AnsiToUtf8Scratch(text.c_str(), std::strlen(text.c_str()), wide, utf8);
  ModelviewScope scope;
  DrawUtf8At(u, x, y);
}

void gxFont::DrawString(std::string text, float x, float y, float z, float size) {
  if (!PrepareDraw(size, true)) return;
  ScratchBuffer<WCHAR, 256> wide;
  ScratchBuffer<char, 768> utf8;
  const char* u = AnsiToUtf8Scratch(text.c_str(), std::strlen(text.c_str()), wide, utf8);
  ModelviewScope scope;
  // Works through the matrix: DrawUtf8At passes on just what this shift adds to m[12] and m[13].
  glTranslated(0.0, 0.0, z);
  DrawUtf8At(u, x, y);
}

void gxFont::DrawString(std::string text, float x, float y, float size, float angle, float ax,
                        float ay, float az) {
  // Also becomes the size for later TextGlyphPositions and TextBounds calls.
  fontSize = size;
  if (!PrepareDraw(size, false)) return;
  ScratchBuffer<WCHAR, 256> wide;
  ScratchBuffer<char, 768> utf8;
  const char* u = AnsiToUtf8Scratch(text.c_str(), std::strlen(text.c_str()), wide, utf8);
  ModelviewScope scope;
  // Vertices meet these transforms in reverse order: the turn by angle, then the half turn about
  // the x axis that negates y and z, then the move to (x, y). With angle 90 about z, (1, 0) goes
  // to (0, 1) and ends at (0, -1) from the anchor.
  glLoadIdentity();
  glTranslatef(x, y, 0.0f);
  glRotatef(180.0f, 1.0f, 0.0f, 0.0f);
  glRotatef(angle, ax, ay, az);
  stash->DrawText(0.0f, 0.0f, u);
}

void gxFont::DrawIcon(int codepoint, float x, float y, float size) {
  if (!PrepareDraw(size, true)) return;
  glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
  // At most six bytes are written below, so the zeroed tail always ends the string.
  char buf[8] = {};
  const unsigned int cp = static_cast<unsigned int>(codepoint);
  int n;
  unsigned char lead;
  // Picks the UTF-8 length and the marker bits of the first byte. 0xE701 is below 0x10000, so it
  // takes three bytes: 0xEE, 0x9C, 0x81.
  if (cp < 0x80) {
    n = 1, lead = 0;
  } else if (cp < 0x800) {
    n = 2, lead = 0xC0;
  } else if (cp < 0x10000) {
    n = 3, lead = 0xE0;
  } else if (cp < 0x200000) {
    n = 4, lead = 0xF0;
  } else if (cp < 0x4000000) {
    n = 5, lead = 0xF8;
  } else {
    n = 6, lead = 0xFC;
  }
  unsigned int rest = cp;
  // Fills the trailing bytes from the back, six bits each; what is left in rest belongs to the
  // first byte.
  for (int i = n - 1; i > 0; --i) {
    buf[i] = static_cast<char>(0x80 | (rest & 0x3F));
    rest >>= 6;
  }
  buf[0] = static_cast<char>(lead | rest);
  ModelviewScope scope;
  DrawUtf8At(buf, x, y);
}

// Returns the number of entries written, at most max. Their str pointers come from the text
// iterator and refer to the caller's text, so they last no longer than it does.
int gxFont::TextGlyphPositions(float x, float y, const char* text, const char* end,
                               tagGlyphPosition* positions, int max) {
  if (!stash || !text || !positions || max <= 0) return 0;
  if (!end) end = text + std::strlen(text);
  if (text == end) return 0;
  stash->state.size = fontSize;
  stash->state.align = align;
  stash->state.font = fontIndex;
  TextIter iter;
  GlyphQuad q;
  if (!stash->TextIterInit(&iter, x, y, text, end)) return 0;
  int n = 0;
  // max is tested first, so no character is taken from the iterator without room to store it.
  while (n < max && stash->TextIterNext(&iter, &q)) {
    positions[n].str = iter.str;
    positions[n].x = iter.x;
    // With the pen at 10, a glyph quad from 9 to 17 and the next pen at 18, the extent is 9 to 18.
    // A blank glyph still covers its advance.
    positions[n].minx = std::min(iter.x, q.x0);
    positions[n].maxx = std::max(iter.nextx, q.x1);
    ++n;
  }
  return n;
}

float gxFont::TextBounds(float x, float y, const char* text, const char* end, float* bounds) {
  if (!stash || !text) return 0.0f;
  stash->state.size = fontSize;
  stash->state.align = align;
  stash->state.font = fontIndex;
  const float advance = stash->TextBounds(x, y, text, end, bounds);
  // Replaces the vertical extent of the glyphs with that of the line, which does not depend on the
  // text: captions with and without descenders get the same height.
  if (bounds && fontIndex >= 0) stash->LineBounds(y, &bounds[1], &bounds[3]);
  return advance;
}

float gxFont::MeasureTextBounds(float x, float y, const char* text, const char* end,
                                float* bounds) {
  return TextBounds(x, y, text, end, bounds);
}
