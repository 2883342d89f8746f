// A one-line text field. It shows its committed value; pressed, it takes the focus and edits a
// copy in a buffer of code page 949 bytes with a caret and a mouse selection, checks typed
// characters against a regular expression, and commits on Enter or when it loses the focus.
// Two spin arrows at its right edge light up under the pointer while it is not focused.
//
// Editing works on whole characters: the caret and the selection always sit between
// characters, Backspace, Delete and the arrows take or pass one character (one byte, or a lead
// and trail byte pair), and a lead byte typed without a valid trail byte is never stored. The
// caret is placed on the glyphs as drawn: the converted text is measured at the drawn size.
//
// Threads: Draw runs on the render thread and applies presses and drags to the caret; the
// event operations run on the input thread. Both run under the screen's UI lock, which is what
// serialises every field below. The font is shared with other widgets and not owned.
#pragma once

#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "gx_export.h"
#include "gx_font.h"
#include "widget.h"

class GX_API TextBox : public Widget {
 public:
  enum Alignment : int { Left = 0, Center = 1, Right = 2 };
  enum SpinArea : int { NoSpin = 0, UpArrow = 1, DownArrow = 2 };

  // Typed characters are inserted only while the caret is before this byte index.
  static constexpr int kCaretLimit = 16;
  // The longest text the format check matches; longer text fails it. Typing stops here too.
  static constexpr int kMaxTextBytes = 1024;

  // fontName and size are not used: the creator sets the size afterwards.
  TextBox(Widget* parent, const std::string& value, gxFont* font, const std::string& fontName,
          int size);
  ~TextBox() override;

  bool spinnable() const { return spinArrows; }
  void setSpinnable(bool spinnable) { spinArrows = spinnable; }
  const std::string& value() const { return committedValue; }
  // An edit in progress is not touched and later commits over the value.
  void setValue(const std::string& value) { committedValue = value; }
  const std::string& defaultValue() const { return defaultText; }
  void setDefaultValue(const std::string& value) { defaultText = value; }
  Alignment alignment() const { return textAlignment; }
  void setAlignment(Alignment align) { textAlignment = align; }
  // The box's size, and the font's textFontSize.
  void setFontSize(int size);
  void setFontAlign(FONTAlign x, FONTAlign y);
  void setFormat(const std::string& format) { formatPattern = format; }
  // Full ECMAScript match; an empty format, an invalid pattern or a matcher failure accept,
  // input longer than kMaxTextBytes fails.
  bool checkFormat(const std::string& input, const std::string& format);
  // Erases the selected characters; false without a selection.
  bool deleteSelection();
  // Applies a pending press or drag to the caret (glyph list of the drawn text).
  void updateCursor(float lastX, const tagGlyphPosition* glyphs, int count);
  // The glyph index nearest to x: of equally near starts the first; count past the last one.
  int position2CursorIndex(float x, float lastX, const tagGlyphPosition* glyphs, int count);
  // x of glyph index `index`; lastX (the text's right bound) at count or beyond.
  float cursorIndex2Position(int index, float lastX, const tagGlyphPosition* glyphs, int count);
  SpinArea spinArea(const glm::ivec2& p);

  void Draw(double scale) override;
  bool focusEvent(bool focused) override;
  bool mouseMotionEvent(const glm::ivec2& p, const glm::ivec2& rel, int button,
                        int modifiers) override;
  bool mouseButtonEvent(const glm::ivec2& p, int button, bool down, int modifiers) override;
  bool mouseDragEvent(const glm::ivec2& p, const glm::ivec2& rel, int button,
                      int modifiers) override;
  bool keyboardCharacterEvent(unsigned int codepoint) override;
  bool keyboardEvent(int key, int scancode, int action, int modifiers) override;

  bool spinArrows;
  bool committed;
  std::string committedValue;
  std::string defaultText;
  Alignment textAlignment;
  std::string formatPattern;
  bool validFormat;
  std::string editBuffer;  // code page 949 bytes
  int cursorPos;           // byte index at a character start; -1 no caret
  int selectionPos;        // byte index at a character start; -1 no selection
  glm::ivec2 mousePos;
  glm::ivec2 mouseDownPos;  // x -1: no press pending for the next Draw
  glm::ivec2 mouseDragPos;  // x -1: no drag pending (applied by every Draw while held)
  int mouseDownModifier;
  float textOffset;
  double lastClick;  // GetTickCount of the last press
  gxFont* font;
  int fontSize;

 private:
  // Inserts one character's bytes at the caret when the caret and the buffer allow it.
  void InsertAtCaret(const std::string& character);
  // The selection rule of caret moves: modifier 1 starts or keeps one, anything else drops it.
  void ApplySelectionRule(int modifiers);

  int pendingLead_;   // a lead byte waiting for its trail byte; -1 none
  bool dragPending_;  // a drag step that no Draw has applied yet
  bool dragEnded_;    // released during a pending drag step: applied once, then dropped
  // Byte offset of each drawn glyph's character and the end, rebuilt by Draw.
  std::vector<int> glyphBytes_;
  // The edit buffer as last converted to UTF-8 for measuring, and the buffer it came from.
  std::string utf8Text_;
  std::string utf8Source_;
};
