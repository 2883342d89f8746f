#include "key_translation.h"

namespace gx_keys {

int TranslateKeyCode(unsigned code, bool capsToggled, bool shiftDown) {
  const int c = static_cast<int>(code);
  if (code >= 'A' && code <= 'Z') {
    // Shift inverts Caps Lock: both off or both on types lower case.
    const bool lower = capsToggled == shiftDown;
    return lower ? c + 32 + 256 : c + 256;
  }
  if (code >= '0' && code <= '9') return c + 256;
  if (code >= 96 && code <= 105) return c - 48 + 256;  // keypad digits
  switch (code) {
    case 109:  // keypad minus
    case 189:  // minus key
      return 45;
    case 45:
    case 110:  // keypad decimal
    case 190:  // full stop key
      return c;
    default:
      return -1;
  }
}

}  // namespace gx_keys
