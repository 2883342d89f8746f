// What a key code of a key-down event offers to the focused widgets as a character.
#pragma once

namespace gx_keys {

constexpr unsigned kHangulFirst = 0xAC00;
constexpr unsigned kHangulLast = 0xD7A3;

inline bool IsHangulSyllable(unsigned code) { return code >= kHangulFirst && code <= kHangulLast; }

// The character offered for a virtual-key code (letters and digits arrive plus 256), or -1 when
// the key offers nothing. capsToggled: Caps Lock's toggle state; shiftDown: Shift held now.
int TranslateKeyCode(unsigned code, bool capsToggled, bool shiftDown);

}  // namespace gx_keys
