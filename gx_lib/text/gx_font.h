// One TrueType font of the toolkit's fixed list, drawn through a glyph atlas of its own whose
// image is a 2048 x 2048 OpenGL alpha texture. Draws strings in the ANSI code page (converted to
// UTF-8 on the way), icon glyphs by code point, and measures UTF-8 text for carets and captions.
//
// Threads: everything but ANSItoUTF8 runs on the screen's render thread with its GL context
// current (construction makes the texture). Destruction deletes the texture only where that
// context is current; elsewhere the texture goes with the context. Widgets share a font without
// a lock and write color and align directly before they draw.
#pragma once

#include <string>

#include "font_align.h"
#include "gx_export.h"
#include "gx_types.h"
#include "widget.h"

class TextStash;

// Index of a font file under "./Common/Fonts/". 0 to 15 are text fonts, 16 to 19 icon fonts.
enum FONT_LIST : int {
  FONT_NanumGothic = 0,
  FONT_NanumSquareB = 1,
  FONT_RobotoBold = 2,
  FONT_NanumSquare_L = 3,
  FONT_NanumSquare_R = 4,
  FONT_NanumSquare_B = 5,
  FONT_NanumSquare_EB = 6,
  FONT_NanumSquareRound_L = 7,
  FONT_NanumSquareRound_R = 8,
  FONT_NanumSquareRound_B = 9,
  FONT_NanumSquareRound_EB = 10,
  FONT_NanumSquareNeo_Lt = 11,
  FONT_NanumSquareNeo_Rg = 12,
  FONT_NanumSquareNeo_Bd = 13,
  FONT_NanumSquareNeo_Eb = 14,
  FONT_NanumSquareNeo_Hv = 15,
  FONT_IconEntypo = 16,
  FONT_IconSegoeFluent = 17,
  FONT_IconFontIcons = 18,
  FONT_IconFluentSystem = 19,
  FONT_LIST_COUNT = 20,
};

// One measured character of a string.
struct tagGlyphPosition {
  const char* str;  // its first byte
  float x;          // pen where it starts
  float minx;       // horizontal extent of its glyph, pen positions included
  float maxx;
};

class GX_API gxFont : public Widget {
 public:
  gxFont();
  explicit gxFont(int index);
  ~gxFont() override;

  void SetFontColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
  void SetAlign(FONTAlign x, FONTAlign y);

  // A new NUL-terminated UTF-8 copy (malloc; the caller frees it). Any thread.
  static char* ANSItoUTF8(const char* text);

  // Draw at (x, y) of the current modelview, in projection units (size is not scaled).
  void DrawString(std::string text, float x, float y, float size);
  void DrawString(std::string text, float x, float y, float z, float size);
  // Turned by angle about (ax, ay, az) at (x, y); the modelview in force does not apply.
  void DrawString(std::string text, float x, float y, float size, float angle, float ax, float ay,
                  float az);
  void DrawIcon(int codepoint, float x, float y, float size);

  // Measure UTF-8 text at fontSize. end null: up to the NUL.
  int TextGlyphPositions(float x, float y, const char* text, const char* end,
                         tagGlyphPosition* positions, int max);
  float TextBounds(float x, float y, const char* text, const char* end, float* bounds);
  // The same operation under its second exported name.
  float MeasureTextBounds(float x, float y, const char* text, const char* end, float* bounds);

  TextStash* stash;
  unsigned int color;  // packed as PackTextColor
  int fontIndex;       // -1 when no typeface was added
  float fontSize;      // size of the measuring operations
  int align;           // FONTAlign bits

 private:
  // Sets the stash state for drawing; false when nothing can be drawn at this size.
  bool PrepareDraw(float size, bool copyAlign);
  void DrawUtf8At(const char* utf8, float x, float y);
};
