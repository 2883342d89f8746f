// The text box on a real window: editing mixed ASCII and Hangul through pointer messages and
// the host's key entry, the caret read back from the frame, and hostile format checks.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "gx_font.h"
#include "text_box.h"
#include "value_widget_host.h"

namespace {

using Rgb = std::tuple<int, int, int>;
const Rgb kCaret(255, 192, 0);

// Code page 949 bytes of the syllables used below.
const std::string kGa = "\xB0\xA1";   // U+AC00
const std::string kNa = "\xB3\xAA";   // U+B098
const std::string kHan = "\xC7\xD1";  // U+D55C

enum Kind { kClick, kDrag, kDoubleClick, kType, kSyllable, kKey, kRawChar };

struct Step {
  Kind kind;
  int a = 0;  // glyph index, key code, syllable or byte
  int b = 0;  // second glyph index of a drag
  std::string text;
};

Step Click(int glyph) { return {kClick, glyph, 0, {}}; }
Step Drag(int from, int to) { return {kDrag, from, to, {}}; }
Step DoubleClick() { return {kDoubleClick, 0, 0, {}}; }
Step Type(const std::string& s) { return {kType, 0, 0, s}; }
Step Syllable(int code) { return {kSyllable, code, 0, {}}; }
Step Key(int code) { return {kKey, code, 0, {}}; }
Step RawChar(int byte) { return {kRawChar, byte, 0, {}}; }
const Step kLeft = Key(37), kRight = Key(39), kHome = Key(36), kEnd = Key(35);
const Step kBackspace = Key(8), kDelete = Key(46), kEnter = Key(13);

// A box at (50, 50), 300 x 30, left-aligned, with a font of the screen. Glyph boundaries of its
// text are measured with the font as the box draws it, so clicks aim at characters.
class TextBoxTest : public ::testing::Test {
 protected:
  static constexpr int kX = 50, kY = 50, kW = 300, kH = 30;

  void SetUp() override {
    ASSERT_TRUE(screen_.Start());
    ASSERT_TRUE(screen_.InFrame([&] { font_ = std::make_unique<gxFont>(FONT_NanumGothic); }));
    ASSERT_GE(font_->fontIndex, 0) << "the font file is missing";
  }
  void TearDown() override {
    // The font's texture goes on the render thread, after the boxes that draw with it.
    for (TextBox* b : boxes_) screen_.Remove(b);
    screen_.InFrame([&] { font_.reset(); });
  }

  TextBox* MakeBox(const std::string& value, int fontSize, const std::string& format = "") {
    TextBox* box = screen_.Add<TextBox>(value, font_.get(), "sans", -1);
    auto lock = screen_.Lock();
    box->position = glm::ivec2(kX, kY);
    box->size = glm::ivec2(kW, kH);
    box->setAlignment(TextBox::Left);
    box->setFontSize(fontSize);
    box->setFormat(format);
    boxes_.push_back(box);
    return box;
  }

  // x of each glyph boundary of the box's edit text as drawn (the last one is its end).
  std::vector<float> Boundaries(TextBox* box) {
    std::vector<float> out;
    screen_.InFrame([&] {
      char* utf8 = gxFont::ANSItoUTF8(box->editBuffer.c_str());
      const float keep = font_->fontSize;
      font_->fontSize = static_cast<float>(box->fontSize);
      font_->align = ALIGN_LEFT | ALIGN_MIDDLE;
      tagGlyphPosition g[64];
      const int n = font_->TextGlyphPositions(0, 0, utf8, nullptr, g, 64);
      float bounds[4];
      const float advance = font_->TextBounds(0, 0, utf8, nullptr, bounds);
      (void)advance;
      const float origin = static_cast<float>(static_cast<int>(kX + kH * 0.3f));
      for (int i = 0; i < n; ++i) out.push_back(origin + g[i].x);
      out.push_back(origin + bounds[2]);
      font_->fontSize = keep;
      free(utf8);
    });
    return out;
  }

  void ClickAt(int x) {
    // Keep clicks apart from the last press so none of them is a double click.
    std::this_thread::sleep_until(lastPress_ + std::chrono::milliseconds(300));
    screen_.Move(x, kY + kH / 2);
    screen_.Press();
    lastPress_ = std::chrono::steady_clock::now();
    screen_.Release();
    ASSERT_TRUE(screen_.Fresh());  // the caret moves when the box draws
  }

  void Run(TextBox* box, const Step& s) {
    auto glyphX = [&](int k) {
      const std::vector<float> b = Boundaries(box);
      return static_cast<int>(b.at(static_cast<size_t>(k)) + 0.5f);
    };
    switch (s.kind) {
      case kClick:
        ClickAt(glyphX(s.a));
        break;
      case kDrag: {
        const int from = glyphX(s.a), to = glyphX(s.b);
        std::this_thread::sleep_until(lastPress_ + std::chrono::milliseconds(300));
        screen_.Move(from, kY + kH / 2);
        screen_.Press();
        lastPress_ = std::chrono::steady_clock::now();
        ASSERT_TRUE(screen_.Fresh());
        screen_.Move((from + to) / 2, kY + kH / 2);
        ASSERT_TRUE(screen_.Fresh());
        screen_.Move(to, kY + kH / 2);
        ASSERT_TRUE(screen_.Fresh());
        screen_.Release();
        break;
      }
      case kDoubleClick:
        screen_.Move(kX + kW / 2, kY + kH / 2);
        screen_.Press();
        screen_.Release();
        screen_.Press();
        screen_.Release();
        lastPress_ = std::chrono::steady_clock::now();
        ASSERT_TRUE(screen_.Fresh());
        break;
      case kType:
        // Letters as their virtual keys (lower case with Caps Lock off), digits likewise.
        for (char c : s.text)
          screen_.Key(KeyEvent_KeyDown, c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        break;
      case kSyllable:
        screen_.Key(KeyEvent_CharInput, static_cast<short>(s.a));
        break;
      case kKey:
        // The host sends Backspace as a plain key-down and the editing keys as special keys.
        screen_.Key(s.a == 8 ? KeyEvent_KeyDown : KeyEvent_SpecialKey, s.a);
        break;
      case kRawChar: {
        auto lock = screen_.Lock();
        box->keyboardCharacterEvent(static_cast<unsigned>(s.a));
        break;
      }
    }
  }

  // Column of the caret in the box's middle row, or -1.
  int CaretColumn() {
    for (int x = kX; x <= kX + kW; ++x)
      if (screen_.At(x, kY + kH / 2 + 1) == kCaret) return x;
    return -1;
  }
  // Leftmost and rightmost columns with text ink (bright, not the caret) in the box.
  std::pair<int, int> InkColumns() {
    int left = -1, right = -1;
    for (int x = kX; x <= kX + kW; ++x) {
      for (int y = kY + 2; y < kY + kH - 2; ++y) {
        const Rgb c = screen_.At(x, y);
        if (c != kCaret && std::get<0>(c) > 140 && std::get<1>(c) > 140 && std::get<2>(c) > 140) {
          if (left < 0) left = x;
          right = x;
        }
      }
    }
    return {left, right};
  }

  // With the caret at the end of the edited text it stands at the ink's right edge; after Home,
  // at its left edge.
  void ExpectCaretAtBothEnds(TextBox* box, const std::pair<int, int>& ink) {
    Run(box, kEnd);
    ASSERT_TRUE(screen_.Fresh());
    const int atEnd = CaretColumn();
    EXPECT_GE(atEnd, ink.second - 1);
    EXPECT_LE(atEnd, ink.second + 4);
    Run(box, kHome);
    ASSERT_TRUE(screen_.Fresh());
    const int atHome = CaretColumn();
    EXPECT_GE(atHome, ink.first - 4);
    EXPECT_LE(atHome, ink.first + 1);
  }

  WidgetScreen screen_{400, 200};
  std::unique_ptr<gxFont> font_;
  std::vector<TextBox*> boxes_;
  std::chrono::steady_clock::time_point lastPress_{};
};

TEST_F(TextBoxTest, EditingTableOnMixedAsciiAndHangul) {
  struct Case {
    const char* what;
    std::string value;  // the box's value before editing begins
    std::string format;
    std::vector<Step> steps;  // after a click at the end of the value
    std::string buffer;
    int caret;
    int selection;
  };
  const Case cases[] = {
      {"typing mixes letters, digits and syllables",
       "",
       "",
       {Type("a1"), Syllable(0xAC00), Type("b")},
       "a1" + kGa + "b",
       5,
       -1},
      {"Backspace erases a whole syllable", "a" + kGa, "", {kBackspace}, "a", 1, -1},
      {"Backspace at the start does nothing", kGa, "", {kHome, kBackspace}, kGa, 0, -1},
      {"Delete erases the whole syllable at the caret",
       kGa + kNa,
       "",
       {kHome, kDelete},
       kNa,
       0,
       -1},
      {"Delete at the end does nothing", kGa, "", {kDelete}, kGa, 2, -1},
      {"Left steps over a syllable; a letter goes in before it",
       "a" + kGa + "b",
       "",
       {kLeft, kLeft, Type("c")},
       "ac" + kGa + "b",
       2,
       -1},
      {"Right steps over a syllable",
       kGa + kNa,
       "",
       {kHome, kRight, Type("x")},
       kGa + "x" + kNa,
       3,
       -1},
      {"Home and End",
       "ab" + kHan,
       "",
       {kHome, Type("1"), kEnd, Type("2")},
       "1ab" + kHan + "2",
       6,
       -1},
      {"a click between syllables puts the caret between them",
       kGa + kNa + kHan,
       "",
       {Click(2), Type("z")},
       kGa + kNa + "z" + kHan,
       5,
       -1},
      {"a click before the first glyph", "a" + kGa, "", {Click(0)}, "a" + kGa, 0, -1},
      {"a drag selects whole syllables; Backspace deletes the selection only",
       "ab" + kGa + kNa + "cd",
       "",
       {Drag(2, 4), kBackspace},
       "abcd",
       2,
       -1},
      {"a drag leftwards selects too; typing replaces the selection",
       "ab" + kGa + kNa + "cd",
       "",
       {Drag(5, 1), Syllable(0xD55C)},
       "a" + kHan + "d",
       3,
       -1},
      {"a selection stays while dragging is done", "ab" + kGa, "", {Drag(0, 3)}, "ab" + kGa, 4, 0},
      {"a double click selects everything",
       "x" + kGa + "y",
       "",
       {DoubleClick(), kDelete},
       "",
       0,
       -1},
      {"an arrow drops the selection", "ab" + kGa, "", {Drag(0, 3), kLeft}, "ab" + kGa, 2, -1},
      {"a digit pattern takes digits and refuses letters and syllables",
       "",
       "[0-9]",
       {Type("1a"), Syllable(0xAC00), Type("2")},
       "12",
       2,
       -1},
      {"a pattern refusing digits takes a syllable whole",
       "",
       "[^0-9]",
       {Syllable(0xAC00), Type("1b")},
       kGa + "b",
       3,
       -1},
      {"a pattern only a longer text matches refuses every character",
       "",
       "[0-9]{3}",
       {Type("123")},
       "",
       0,
       -1},
      {"the caret limit: 16 letters, then nothing more at the end",
       "abcdefghijklmnop",
       "",
       {Type("q")},
       "abcdefghijklmnop",
       16,
       -1},
      {"the caret limit: below it the text grows past 16 bytes",
       "abcdefghijklmnop",
       "",
       {kHome, kRight, kRight, kRight, Type("q")},
       "abcqdefghijklmnop",
       4,
       -1},
      {"the caret limit: a syllable typed at 15 goes in whole",
       "abcdefghijklmno",
       "",
       {Syllable(0xAC00), Type("q")},
       "abcdefghijklmno" + kGa,
       17,
       -1},
      {"a lead byte without its trail is never stored",
       "a",
       "",
       {RawChar(0xB0), kLeft, RawChar(0xB0), RawChar(0x2E)},
       ".a",
       1,
       -1},
      {"a lone lead byte in the value is dropped when editing begins",
       "a\xB0",
       "",
       {Type("b")},
       "ab",
       2,
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextBox* box = MakeBox(c.value, 16, c.format);
    ClickAt(kX + kW - 20);  // focus, caret at the end
    ASSERT_TRUE(box->focused);
    for (const Step& s : c.steps) Run(box, s);
    ASSERT_TRUE(screen_.Fresh());
    auto lock = screen_.Lock();
    EXPECT_EQ(box->editBuffer, c.buffer);
    EXPECT_EQ(box->cursorPos, c.caret);
    EXPECT_EQ(box->selectionPos, c.selection);
  }
}

TEST_F(TextBoxTest, EnterCommitsAndAnInvalidStartDropsTheEdit) {
  struct Case {
    const char* what;
    std::string value, defaultValue, format;
    std::vector<Step> steps;
    std::string committed;
  };
  const Case cases[] = {
      {"Enter commits the buffer", "a", "d", "", {Syllable(0xAC00), kEnter, Type("zz")}, "a" + kGa},
      {"an emptied buffer commits the default text", kGa, "d", "", {kBackspace, kEnter}, "d"},
      {"a value that fails its pattern when editing begins drops the edit",
       "abc",
       "d",
       "[0-9]*",
       {Type("1"), kEnter},
       "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextBox* box = MakeBox(c.value, 16, c.format);
    {
      auto lock = screen_.Lock();
      box->setDefaultValue(c.defaultValue);
    }
    ClickAt(kX + kW - 20);
    for (const Step& s : c.steps) Run(box, s);
    ASSERT_TRUE(screen_.Fresh());
    auto lock = screen_.Lock();
    EXPECT_TRUE(box->committed);
    EXPECT_EQ(box->value(), c.committed);
    EXPECT_EQ(box->cursorPos, -1);
  }
}

// The caret is placed from the converted text measured at the drawn size, so it sits at the
// edges of the ink for Hangul and for sizes other than the font's own.
TEST_F(TextBoxTest, TheCaretSitsOnTheDrawnGlyphs) {
  struct Case {
    const char* what;
    int fontSize;
    std::vector<Step> typed;
  } const cases[] = {
      {"letters at the font's size", 16, {Type("abc")}},
      {"letters at a larger size", 24, {Type("abc")}},
      {"syllables", 16, {Syllable(0xAC00), Syllable(0xB098), Syllable(0xD55C)}},
      {"syllables and letters at a larger size",
       24,
       {Type("a"), Syllable(0xAC00), Type("b"), Syllable(0xB098)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextBox* box = MakeBox("", c.fontSize);
    ClickAt(kX + kW - 20);
    for (const Step& s : c.typed) Run(box, s);
    ASSERT_TRUE(screen_.Fresh());
    const auto ink = InkColumns();
    ASSERT_GE(ink.first, 0) << "no text drawn";
    ExpectCaretAtBothEnds(box, ink);
    screen_.Remove(box);
    boxes_.pop_back();
  }
}

// Centred and right-aligned text sits where its alignment puts it, shown and while edited, and
// the caret is placed on its glyphs, not where left-aligned text would be.
TEST_F(TextBoxTest, CentredAndRightAlignedTextCarriesTheCaretOnItsGlyphs) {
  const int margin = static_cast<int>(kH * 0.3f);
  struct Case {
    const char* what;
    TextBox::Alignment alignment;
    int fontSize;
  } const cases[] = {
      {"centred", TextBox::Center, 16},
      {"centred, larger", TextBox::Center, 24},
      {"right-aligned", TextBox::Right, 16},
      {"right-aligned, larger", TextBox::Right, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextBox* box = MakeBox("abcd", c.fontSize);
    {
      auto lock = screen_.Lock();
      box->setAlignment(c.alignment);
    }
    auto placed = [&](const std::pair<int, int>& ink) {
      if (c.alignment == TextBox::Center) {
        EXPECT_NEAR((ink.first + ink.second) / 2.0, kX + kW / 2, 2.0);
      } else {
        // The last glyph's side bearing lies between its ink and the text's right bound.
        EXPECT_LE(ink.second, kX + kW - margin);
        EXPECT_GE(ink.second, kX + kW - margin - 4);
      }
    };
    ASSERT_TRUE(screen_.Fresh());
    const auto shown = InkColumns();
    ASSERT_GE(shown.first, 0) << "no text drawn";
    placed(shown);

    ClickAt(kX + kW / 2);  // focus: the box edits the same text in the same place
    ASSERT_TRUE(screen_.Fresh());
    const auto edited = InkColumns();
    placed(edited);
    EXPECT_NEAR(edited.first, shown.first, 1);
    ExpectCaretAtBothEnds(box, edited);
    screen_.Remove(box);
    boxes_.pop_back();
  }
}

TEST_F(TextBoxTest, TextLongerThanTheBoxScrollsToKeepTheCaretInside) {
  TextBox* box = MakeBox("", 16);
  {
    auto lock = screen_.Lock();
    box->size.x = 90;  // room for a few letters
  }
  ClickAt(kX + 45);
  Run(box, Type("abcdefghijklmn"));
  Run(box, Syllable(0xAC00));
  ASSERT_TRUE(screen_.Fresh());
  ASSERT_TRUE(screen_.Fresh());  // the offset follows the caret one frame later
  const int atEnd = CaretColumn();
  EXPECT_GE(atEnd, kX);
  EXPECT_LE(atEnd, kX + 90);
  EXPECT_GE(atEnd, InkColumns().second - 1) << "the caret stays after the last glyph";
  Run(box, kHome);
  ASSERT_TRUE(screen_.Fresh());
  ASSERT_TRUE(screen_.Fresh());
  const int atHome = CaretColumn();
  EXPECT_GE(atHome, kX);
  EXPECT_LE(atHome, kX + 20);
}

TEST_F(TextBoxTest, SpinArrowsLightUpUnderThePointerAndAPressOnThemDoesNotFocus) {
  TextBox* box = MakeBox("7", 16);
  {
    auto lock = screen_.Lock();
    box->size.y = 28;
    box->setSpinnable(true);
  }
  // Blue ink of the lit arrow in the box's rightmost 14 pixels, upper or lower half.
  auto litIn = [&](int y0, int y1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = kX + kW - 16; x <= kX + kW + 2; ++x) {
        const Rgb c = screen_.At(x, y);
        if (std::get<2>(c) > std::get<0>(c) + 40) return true;
      }
    return false;
  };
  struct Case {
    const char* what;
    glm::ivec2 at;
    int cursor;
    bool upperLit, lowerLit;
  } const cases[] = {
      {"over the upper arrow", {kX + kW - 5, kY + 5}, 3, true, false},
      {"over the lower arrow", {kX + kW - 5, kY + 22}, 3, false, true},
      {"over the text", {kX + 100, kY + 10}, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screen_.Move(kX + 100, kY + 100);  // from outside the box, so it sees the pointer enter
    screen_.Move(c.at.x, c.at.y);
    ASSERT_TRUE(screen_.Fresh());
    EXPECT_EQ(box->cursor, c.cursor);
    EXPECT_EQ(litIn(kY, kY + 13), c.upperLit);
    EXPECT_EQ(litIn(kY + 15, kY + 28), c.lowerLit);
  }
  screen_.Move(kX + kW - 5, kY + 5);
  screen_.Press();
  screen_.Release();
  EXPECT_FALSE(box->focused) << "a press on an arrow does not focus the box";
}

TEST_F(TextBoxTest, APressJustAfterTheTickCounterWrapsIsNoDoubleClick) {
  TextBox* box = MakeBox("abc", 16);
  ClickAt(kX + kW - 20);
  {
    // The last press read later on the counter than now: it came before the counter wrapped,
    // about 49 days ago, not within the double-click interval.
    auto lock = screen_.Lock();
    box->lastClick = static_cast<double>(static_cast<DWORD>(GetTickCount() + 1000u));
  }
  screen_.Press();
  screen_.Release();
  ASSERT_TRUE(screen_.Fresh());
  auto lock = screen_.Lock();
  EXPECT_EQ(box->selectionPos, -1) << "nothing selected";
}

TEST_F(TextBoxTest, HostileFormatChecksNeitherCrashNorRecurseWithoutBound) {
  TextBox* box = MakeBox("", 16);
  const std::string huge(100000, 'a');
  struct Case {
    const char* what;
    std::string input, format;
    bool result;
  } const cases[] = {
      {"100 000 bytes fail the check instead of exhausting the stack", huge, "a*", false},
      {"an alternation over 100 000 bytes likewise", huge, "(a|b)*", false},
      {"the longest checked text still matches", std::string(TextBox::kMaxTextBytes, 'a'), "(a|b)*",
       true},
      {"an invalid pattern accepts", "x", "([", true},
      {"an empty pattern accepts anything", huge, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(box->checkFormat(c.input, c.format), c.result);
  }
  // A huge value that gains the focus is checked, bounded, and its edit dropped.
  {
    auto lock = screen_.Lock();
    box->setValue(huge);
    box->setFormat("(a|b)*");
  }
  ClickAt(kX + kW - 20);
  Run(box, kEnter);
  auto lock = screen_.Lock();
  EXPECT_EQ(box->value(), huge);
}

}  // namespace
