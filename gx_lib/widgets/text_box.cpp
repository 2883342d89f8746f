/*
 * Edits one line of code page 949 text. Gaining focus copies the committed value into editBuffer,
 * keys and characters change that buffer at byte offset cursorPos, and losing focus or pressing
 * Enter ends the edit. Mouse handlers mostly just record positions, because only Draw can measure
 * glyphs; it converts them to caret offsets through updateCursor, then scrolls and draws.
 * cursorPos and selectionPos are byte offsets at character starts, and -1 stands for no caret or
 * no selection.
 */
#include "text_box.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
// GCC 12 with the sanitizers warns falsely about std::function members inside <regex> itself.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop

#include "cp949_chars.h"
#include "font_internal.h"
#include "gl_render.h"
#include "gx_image.h"
#include "win32.h"

namespace {

// Size of the glyph array on Draw's stack; characters past it have no measured position and count
// as lying at the text's end.
constexpr int kMaxGlyphs = 1024;
constexpr DWORD kDoubleClickMs = 250;
constexpr float kSpinWidth = 14.0f;

// The arrows in code page 949: the logical-and and logical-or signs.
const char kUpArrow[] = "\xA1\xFC";
const char kDownArrow[] = "\xA1\xFD";

// Whether a press at `now` follows the one at `last` within the double-click interval. Both
// are tick-counter values, so the difference is taken on the 32-bit counter and survives its
// wrap; a `last` that is no counter value means no earlier press.
bool WithinDoubleClick(DWORD now, double last) {
  // Written as a negated test so that NaN is refused too, before the cast to a 32-bit counter
  // value.
  if (!(last >= 0.0 && last < 4294967296.0)) return false;
  // Across the wrap, last 4294967290 and now 100 differ by 106, which is still a double click.
  return static_cast<DWORD>(now - static_cast<DWORD>(last)) < kDoubleClickMs;
}

// The modelview's scale on one axis: measured pixels become widget units through it.
float AxisScale(float m) { return std::isfinite(m) && m > 0.0f ? m : 1.0f; }

}  // namespace

// Starts out not editing: committed is set, there is no caret, and the -1 positions mean that no
// press or drag is waiting for Draw.
TextBox::TextBox(Widget* parent, const std::string& value, gxFont* textFont, const std::string&,
                 int)
    : Widget(parent),
      spinArrows(false),
      committed(true),
      committedValue(value),
      defaultText(value),
      textAlignment(Center),
      validFormat(true),
      cursorPos(-1),
      selectionPos(-1),
      mousePos(-1, -1),
      mouseDownPos(-1, -1),
      mouseDragPos(-1, -1),
      mouseDownModifier(0),
      textOffset(0.0f),
      lastClick(0.0),
      font(textFont),
      fontSize(16),
      pendingLead_(-1),
      dragPending_(false),
      dragEnded_(false) {}

TextBox::~TextBox() {}

void TextBox::setFontSize(int size) {
  fontSize = size;
  if (font) font->textFontSize = size;
}

void TextBox::setFontAlign(FONTAlign x, FONTAlign y) {
  if (font) font->align = x | y;
}

// The whole input has to match, not a part of it: "[0-9]*" accepts "12" and refuses "12a".
bool TextBox::checkFormat(const std::string& input, const std::string& format) {
  if (format.empty()) return true;
  // The matcher recurses per character: the bound keeps any input off the end of the stack.
  if (input.size() > static_cast<size_t>(kMaxTextBytes)) return false;
  try {
    const std::regex re(format, std::regex::ECMAScript);
    return std::regex_match(input, re);
  } catch (const std::exception&) {
    return true;  // an invalid pattern, or a matcher that gave up, accepts
  }
}

// Erases the bytes between caret and selection anchor, in whichever order they lie, and leaves the
// caret at the gap. In "abcdef", caret 4 and anchor 1 leave "aef" with the caret at 1. The result
// tells Backspace and Delete whether they still have a character of their own to remove.
bool TextBox::deleteSelection() {
  if (selectionPos < 0 || cursorPos < 0) return false;
  const int len = static_cast<int>(editBuffer.size());
  // Both ends are cut to the buffer's length, since erase throws for a start past the end.
  const int begin = std::min(std::min(cursorPos, selectionPos), len);
  const int end = std::min(std::max(cursorPos, selectionPos), len);
  editBuffer.erase(begin, end - begin);
  cursorPos = begin;
  selectionPos = -1;
  return true;
}

// Has to run before the caret moves: with modifiers equal to 1 the old caret position becomes the
// selection's fixed end, unless one is already set. Any other value drops the selection.
void TextBox::ApplySelectionRule(int modifiers) {
  if (modifiers == 1) {
    if (selectionPos == -1) selectionPos = cursorPos;
  } else {
    selectionPos = -1;
  }
}

// Applies the press and drag recorded by the mouse handlers, using the glyph positions of the
// frame being drawn. The press goes first, so that a drag arriving in the same frame selects from
// where the press put the caret.
void TextBox::updateCursor(float lastX, const tagGlyphPosition* glyphs, int count) {
  // Glyph indexes become byte offsets of their characters (glyphBytes_, built by Draw).
  auto byteOf = [&](int glyph) {
    if (glyph < static_cast<int>(glyphBytes_.size())) return glyphBytes_[glyph];
    return static_cast<int>(editBuffer.size());
  };
  if (mouseDownPos.x != -1) {
    ApplySelectionRule(mouseDownModifier);
    cursorPos =
        byteOf(position2CursorIndex(static_cast<float>(mouseDownPos.x), lastX, glyphs, count));
    // Used up here, so a press places the caret once and later key movement is not undone by the
    // next frame.
    mouseDownPos = glm::ivec2(-1, -1);
  }
  if (mouseDragPos.x != -1) {
    if (selectionPos == -1) selectionPos = cursorPos;
    cursorPos =
        byteOf(position2CursorIndex(static_cast<float>(mouseDragPos.x), lastX, glyphs, count));
    dragPending_ = false;
    // While the button is held the drag position stays and is applied again each frame, so the
    // selection follows text that scrolls. After the release it is applied this one last time.
    if (dragEnded_) mouseDragPos = glm::ivec2(-1, -1);
    dragEnded_ = false;
  }
  // A selection of no bytes counts as none; otherwise deleteSelection would report success without
  // erasing anything.
  if (cursorPos == selectionPos) selectionPos = -1;
}

// Finds the character boundary nearest to x. With glyphs at 0, 10 and 20 and the text ending at
// 30, x 14 gives index 1 and x 26 gives 3, the end. The strict comparison leaves a tie with the
// earlier boundary. Empty text gives 0.
int TextBox::position2CursorIndex(float x, float lastX, const tagGlyphPosition* glyphs, int count) {
  if (count <= 0) return 0;
  int best = 0;
  float bx = glyphs[0].x;
  for (int j = 1; j < count; ++j) {
    if (std::fabs(bx - x) > std::fabs(glyphs[j].x - x)) {
      best = j;
      bx = glyphs[j].x;
    }
  }
  // The end of the text has no glyph of its own, so it is compared separately and stands as index
  // count.
  if (std::fabs(bx - x) > std::fabs(lastX - x)) best = count;
  return best;
}

float TextBox::cursorIndex2Position(int index, float lastX, const tagGlyphPosition* glyphs,
                                    int count) {
  // Index count is the caret after the last character, which belongs at the text's right bound.
  if (index >= count || index < 0) return lastX;
  return glyphs[index].x;
}

TextBox::SpinArea TextBox::spinArea(const glm::ivec2& p) {
  const int dx = p.x - position.x;
  const int dy = p.y - position.y;
  const int w = size.x;
  const int h = size.y;
  // In a box 100 wide the arrows begin at dx 87. With height 20, dy up to 10 is the upper arrow
  // and anything below it the lower one.
  if (dx + w < 0 || dx <= w - static_cast<int>(kSpinWidth)) return NoSpin;
  if (dy <= h && dy <= h * 0.5) return UpArrow;
  if (dy >= 0 && dy > h * 0.5) return DownArrow;
  return NoSpin;
}

void TextBox::Draw(double scale) {
  if (!font) return;
  const int w = size.x;
  const int h = size.y;
  const int px = position.x;
  const int py = position.y;
  if (focused && image) image->DrawImage(px, -py, w, h);

  // The vertical middle in widget coordinates, negated wherever it is drawn: y 100 and height 20
  // give 111.
  const int lineY = static_cast<int>(h * 0.5 + py + 1);
  const float xs = static_cast<float>(h * 0.3);
  const unsigned white = PackTextColor(255, 255, 255, 255);
  font->color = white;
  float spinWidth = 0.0f;
  // No arrows during editing: spinWidth then stays 0 and the text has the full width.
  if (spinArrows && !focused) {
    const unsigned lit = PackTextColor(41, 118, 184, 255);
    const float arrowSize = static_cast<float>(fontSize * 0.6 * scale);
    const float arrowX = static_cast<float>(px - 5 + w);
    font->align = ALIGN_CENTER | ALIGN_MIDDLE;
    font->color = mouseFocus && spinArea(mousePos) == UpArrow ? lit : white;
    font->DrawString(kUpArrow, arrowX, static_cast<float>(3 - (py + h * 0.5 - xs * 0.5)),
                     arrowSize);
    font->color = mouseFocus && spinArea(mousePos) == DownArrow ? lit : white;
    font->DrawString(kDownArrow, arrowX, static_cast<float>(-(py + h * 0.5 + xs * 0.5 + 1.5)),
                     arrowSize);
    spinWidth = kSpinWidth;
  }

  float drawX = static_cast<float>(px);
  switch (textAlignment) {
    case Left:
      font->align = ALIGN_LEFT | ALIGN_MIDDLE;
      drawX = std::trunc(px + spinWidth + xs);
      break;
    case Center:
      font->align = ALIGN_CENTER | ALIGN_MIDDLE;
      drawX = std::trunc(px + w * 0.5f);
      break;
    case Right:
      font->align = ALIGN_RIGHT | ALIGN_MIDDLE;
      drawX = std::trunc(px + w - xs);
      break;
  }
  // The span the caret's surroundings are kept in. For a box at x 0, 100 wide and 20 high, xs is 6
  // and the span runs from 5 to 95.
  const float clipLeft = px + xs + spinWidth - 1;
  const float clipRight = clipLeft + (w - spinWidth - 2 * xs + 2);
  float x = std::trunc(drawX + textOffset);
  font->color = white;
  const float textSize = static_cast<float>(fontSize * scale);
  // Committed text needs no caret, so it is drawn without measuring, and before the matrix is
  // pushed.
  if (committed) {
    font->DrawString(committedValue, x, static_cast<float>(-lineY), textSize);
    return;
  }

  // Paired with the glPopMatrix at the end; a return added in between would leave the matrix stack
  // one level deeper with each frame.
  glPushMatrix();
  // Measure what is drawn: the converted text at the drawn size. The font measures in window
  // pixels from an origin of 0; the modelview's scale turns them into this widget's units.
  float m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  const float sx = AxisScale(m[0]);
  // The vertical scale may be negative where y is flipped; without fabs, AxisScale would replace
  // it by 1.
  const float sy = AxisScale(std::fabs(m[5]));
  if (editBuffer != utf8Source_) {  // converted again only when the text changed
    char* utf8 = gxFont::ANSItoUTF8(editBuffer.c_str());
    utf8Text_ = utf8 ? utf8 : "";
    // The converted text is a C allocation that belongs to the caller. It has been copied into
    // utf8Text_ by now, and freeing null does nothing.
    std::free(utf8);
    utf8Source_ = editBuffer;
  }
  const float measureSize = font->fontSize;
  // Borrows the font object's size for the measuring calls; it is put back right after them so
  // that nothing else using this font sees it.
  font->fontSize = textSize;
  float bounds[4] = {0, 0, 0, 0};
  tagGlyphPosition glyphs[kMaxGlyphs];
  font->TextBounds(0.0f, 0.0f, utf8Text_.c_str(), nullptr, bounds);
  int count = font->TextGlyphPositions(0.0f, 0.0f, utf8Text_.c_str(), nullptr, glyphs, kMaxGlyphs);
  font->fontSize = measureSize;
  // The count bounds every index into glyphs below, so it must lie within the array.
  count = std::clamp(count, 0, kMaxGlyphs);
  const float lineH = (bounds[3] - bounds[1]) / sy;
  const float lastRel = bounds[2] / sx;
  for (int i = 0; i < count; ++i) glyphs[i].x /= sx;

  // Glyph k stands for the k-th character of the buffer.
  glyphBytes_.clear();
  // Records the byte offset of each character plus one entry for the end. A letter, a two-byte
  // pair and a letter make three glyphs and the offsets 0, 1, 3, 4. The size check stops the loop
  // at count + 1 entries.
  for (int at = 0; static_cast<int>(glyphBytes_.size()) <= count;) {
    glyphBytes_.push_back(at);
    if (at >= static_cast<int>(editBuffer.size())) break;
    at = cp949_chars::Next(editBuffer, at);
  }
  // The reverse lookup: the first character starting at or after the byte. With offsets 0, 1, 3,
  // 4, byte 3 is glyph 2; -1 gives glyph 0, and a byte past the table gives count.
  auto glyphOf = [&](int byte) {
    for (int k = 0; k < static_cast<int>(glyphBytes_.size()); ++k)
      if (glyphBytes_[k] >= byte) return k;
    return count;
  };
  // Places the measured glyphs at a text origin; the result is the text's right bound there.
  float origin = 0.0f;
  auto moveTo = [&](float to) {
    // Shifts by the difference from the previous origin, so calling it again moves the glyphs
    // instead of adding the offsets up.
    for (int i = 0; i < count; ++i) glyphs[i].x += to - origin;
    origin = to;
    return to + lastRel;
  };

  // The glyphs are first placed at the current scroll offset, the one the user saw when clicking.
  // Only after the caret is settled may textOffset change, and then the glyphs are placed again.
  float lastX = moveTo(x);
  updateCursor(lastX, glyphs, count);
  const int caret = glyphOf(cursorPos);
  // Scrolling looks at the neighbours of the caret, not the caret itself, so one character on each
  // side stays in view.
  const int prev = caret > 0 ? caret - 1 : 0;
  const int next = caret < count ? caret + 1 : count;
  const float prevX = cursorIndex2Position(prev, lastX, glyphs, count);
  const float nextX = cursorIndex2Position(next, lastX, glyphs, count);
  // With a right limit of 95 and the next position at 120, the offset drops by 26, one unit more
  // than the overlap.
  if (nextX > clipRight) textOffset -= nextX - clipRight + 1;
  if (prevX < clipLeft) textOffset += clipLeft - prevX + 1;
  x = std::trunc(drawX + textOffset);
  lastX = moveTo(x);

  font->DrawString(editBuffer, x, static_cast<float>(-lineY), textSize);
  if (cursorPos > -1) {
    const float top = -(lineY - lineH / 2);
    const float bottom = -(lineY + lineH / 2);
    if (selectionPos > -1) {
      float a = cursorIndex2Position(glyphOf(cursorPos), lastX, glyphs, count);
      float b = cursorIndex2Position(glyphOf(selectionPos), lastX, glyphs, count);
      // The caret may lie on either side of the anchor; the quad needs its left edge first.
      if (b < a) std::swap(a, b);
      glColor4f(1.0f, 1.0f, 1.0f, 80.0f / 255.0f);
      glBegin(GL_POLYGON);
      glVertex2d(a, top);
      glVertex2d(b, top);
      glVertex2d(b, bottom);
      glVertex2d(a, bottom);
      glEnd();
    }
    const float c = cursorIndex2Position(caret, lastX, glyphs, count);
    glColor3d(1.0, 192.0 / 255.0, 0.0);
    glBegin(GL_LINES);
    glVertex2d(c, top);
    glVertex2d(c, bottom);
    glEnd();
  }
  glPopMatrix();
}

// Starts or ends an edit; keyboardEvent also calls it directly for Enter. An edit starts from a
// copy of the committed value with the caret at the front, and a buffer left empty commits as
// defaultText.
bool TextBox::focusEvent(bool isFocused) {
  focused = isFocused;
  // Half a character received before the change of focus must not pair with a byte that arrives
  // after it.
  pendingLead_ = -1;
  if (isFocused) {
    editBuffer = cp949_chars::WithoutBrokenBytes(committedValue);
    committed = false;
    cursorPos = 0;
  } else {
    if (validFormat) committedValue = editBuffer.empty() ? defaultText : editBuffer;
    validFormat = true;
    committed = true;
    cursorPos = -1;
    selectionPos = -1;
    // Draw adds the offset to committed text as well, so a scroll left from editing would shift
    // it.
    textOffset = 0.0f;
  }
  validFormat = editBuffer.empty() || checkFormat(editBuffer, formatPattern);
  return true;
}

bool TextBox::mouseMotionEvent(const glm::ivec2& p, const glm::ivec2&, int, int) {
  // Kept for Draw, which lights the arrow under the pointer.
  mousePos = p;
  cursor = spinArrows && !focused && spinArea(p) != NoSpin ? 3 : 1;
  return focused;
}

bool TextBox::mouseButtonEvent(const glm::ivec2& p, int button, bool down, int modifiers) {
  // The first press asks the screen for the focus, except on a spin arrow. The handler goes on
  // only if the box is focused after that, so the same press can also place the caret.
  if (button == 0 && down && !focused && (!spinArrows || spinArea(p) == NoSpin)) {
    if (auto* screen = dynamic_cast<GlRender*>(root())) screen->updateFocus(this);
  }
  if (!focused) return false;
  if (down) {
    mouseDownPos = p;
    mouseDownModifier = modifiers;
    // A new press discards any drag still waiting from the one before.
    mouseDragPos = glm::ivec2(-1, -1);
    dragPending_ = false;
    dragEnded_ = false;
    const DWORD now = GetTickCount();
    if (WithinDoubleClick(now, lastClick)) {
      selectionPos = 0;
      cursorPos = static_cast<int>(editBuffer.size());
      // Clears the recorded press, since the next Draw would otherwise move the caret to it and
      // lose the selection of the whole text.
      mouseDownPos = glm::ivec2(-1, -1);
    }
    // Stored after a double click too, so a third quick press selects everything again.
    lastClick = static_cast<double>(now);
  } else {
    // A release often comes before the frame that would place the caret for its press or its
    // last drag step: those stay pending, applied once by the next Draw.
    if (dragPending_)
      dragEnded_ = true;
    else
      mouseDragPos = glm::ivec2(-1, -1);
  }
  return true;
}

bool TextBox::mouseDragEvent(const glm::ivec2& p, const glm::ivec2&, int, int) {
  mousePos = p;
  mouseDragPos = p;
  // Marks a drag step that no frame has applied yet, so a release before the next Draw does not
  // throw it away.
  dragPending_ = true;
  return focused;
}

// Takes one whole character of one or two bytes and adds it completely or not at all, so the size
// limit can't split a pair. The caret ends up behind it.
void TextBox::InsertAtCaret(const std::string& character) {
  if (cursorPos < 0 || cursorPos >= kCaretLimit) return;
  if (editBuffer.size() + character.size() > static_cast<size_t>(kMaxTextBytes)) return;
  const int at = std::min(cursorPos, static_cast<int>(editBuffer.size()));
  editBuffer.insert(static_cast<size_t>(at), character);
  cursorPos = at + static_cast<int>(character.size());
}

bool TextBox::keyboardCharacterEvent(unsigned int codepoint) {
  if (!focused) return false;
  unsigned code = codepoint;
  if (code == 190 || code == 110)
    code = 46;
  else if (code >= 96 && code <= 105)
    code -= 48;
  const auto byte = static_cast<unsigned char>(code & 0xFF);
  // Runs before any insertion, because it moves the caret to where the typed character belongs.
  deleteSelection();
  // Tests one byte alone against the whole pattern, so a pattern must accept single characters for
  // typing to work: "[0-9]*" lets the byte 5 through and stops a letter.
  auto passes = [&](unsigned char b) {
    return checkFormat(std::string(1, static_cast<char>(b)), formatPattern);
  };
  // Two-byte characters arrive one byte per call. 0xB0 is held back, and a following 0xA1
  // completes the pair; a following space does not, so 0xB0 is dropped and the space handled
  // alone. This must come before the lead test, as 0xA1 could be a lead byte itself.
  if (pendingLead_ >= 0) {
    const auto lead = static_cast<unsigned char>(pendingLead_);
    pendingLead_ = -1;
    if (cp949_chars::IsTrail(byte)) {
      // Each byte meets the pattern as the single-byte check would have it; the pair goes in
      // whole or not at all.
      if (passes(lead) && passes(byte))
        InsertAtCaret(std::string{static_cast<char>(lead), static_cast<char>(byte)});
      return true;
    }
    // No trail: the lead is dropped and this byte read afresh.
  }
  if (cp949_chars::IsLead(byte)) {
    pendingLead_ = byte;
    return true;
  }
  // NUL would end the text where it is drawn; 0x80 and 0xFF are no character.
  if (byte == 0 || byte >= 0x80) return true;
  if (passes(byte)) InsertAtCaret(std::string(1, static_cast<char>(byte)));
  return true;
}

// Moves the caret or erases by whole characters, using the cp949_chars steps. While focused, the
// box reports every key as handled, including those it does nothing with.
bool TextBox::keyboardEvent(int key, int, int action, int modifiers) {
  if (!focused) return false;
  if (action != 1 && action != 2) return true;
  // An editing key between two bytes breaks up the pair, since the caret may no longer be where
  // the lead byte was typed.
  pendingLead_ = -1;
  const int len = static_cast<int>(editBuffer.size());
  if (cursorPos < 0 && key != 13) return true;  // focused, but not editing
  switch (key) {
    case 37:
    case 39:
    case 268:
    case 269:
      ApplySelectionRule(modifiers);
      if (key == 37 && cursorPos > 0)
        cursorPos = cp949_chars::Previous(editBuffer, cursorPos);
      else if (key == 39 && cursorPos < len)
        cursorPos = cp949_chars::Next(editBuffer, cursorPos);
      else if (key == 268)
        cursorPos = 0;
      else if (key == 269)
        cursorPos = len;
      break;
    case 8:
      // A selection is erased in place of a character. Without one, a caret at 3 behind a letter
      // and a pair steps back to 1 and removes both bytes of the pair.
      if (!deleteSelection() && cursorPos > 0) {
        const int from = cp949_chars::Previous(editBuffer, cursorPos);
        editBuffer.erase(from, cursorPos - from);
        cursorPos = from;
      }
      break;
    case 46:
      // Removes the character after the caret, one or two bytes, and the caret stays where it is.
      if (!deleteSelection() && cursorPos < len) {
        const int to = cp949_chars::Next(editBuffer, cursorPos);
        editBuffer.erase(cursorPos, to - cursorPos);
      }
      break;
    case 13:
      // Enter ends the edit the same way as a loss of focus, so focused is false afterwards and
      // later keys are refused.
      if (!committed) focusEvent(false);
      break;
    default:
      break;
  }
  return true;
}
