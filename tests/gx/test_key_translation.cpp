/*
 * Checks key code translation and the Hangul range test as plain functions, with no screen or
 * widgets. Letters and digits come back as their character plus 256, a few codes come back as bare
 * numbers, and -1 means that nothing is offered.
 */
#include <gtest/gtest.h>

#include "key_translation.h"

namespace {

TEST(KeyTranslation, VirtualKeyTable) {
  struct Case {
    const char* what;
    unsigned code;
    bool caps;
    bool shift;
    int offered;
  };
  const Case cases[] = {
      {"a, no Caps, no Shift", 65, false, false, 'a' + 256},
      {"A with Caps Lock", 65, true, false, 'A' + 256},
      {"A with Shift", 65, false, true, 'A' + 256},
      {"z with Caps and Shift", 90, true, true, 'z' + 256},
      {"digit 0", 48, false, true, '0' + 256},
      {"keypad 7", 103, false, false, '7' + 256},
      {"keypad minus", 109, false, false, 45},
      {"minus key", 189, false, false, 45},
      {"insert code 45 unchanged", 45, false, false, 45},
      {"keypad decimal unchanged", 110, false, false, 110},
      {"full stop unchanged", 190, false, false, 190},
      {"Shift itself offers nothing", 16, false, true, -1},
      {"space offers nothing", 32, false, false, -1},
      {"just below A", 64, false, false, -1},
      {"just above keypad 9", 106, false, false, -1},
  };
  // Caps Lock and Shift cancel each other for letters, and Shift leaves digits alone.
  for (const Case& c : cases)
    EXPECT_EQ(gx_keys::TranslateKeyCode(c.code, c.caps, c.shift), c.offered) << c.what;
}

TEST(KeyTranslation, HangulRangeIsTheSyllableBlock) {
  // Both ends belong to the block, so each is tested together with its neighbour outside.
  EXPECT_FALSE(gx_keys::IsHangulSyllable(0xABFF));
  EXPECT_TRUE(gx_keys::IsHangulSyllable(0xAC00));
  EXPECT_TRUE(gx_keys::IsHangulSyllable(0xD7A3));
  EXPECT_FALSE(gx_keys::IsHangulSyllable(0xD7A4));
}

}  // namespace
