// Key translation tables: X keysym -> virtual key, evdev key code -> set-1 scan code.
#include "keymap.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace plat {
namespace {

// Maps a symbol to the key that bears it, or 0 if there is none. The range tests rely on both
// sides being contiguous: XK_c is 'A' + 2, 'C'. Both letter cases give the same key.
UINT VirtualKeyOfKeysym(KeySym ks) {
  if (ks >= XK_a && ks <= XK_z) return static_cast<UINT>('A' + (ks - XK_a));
  if (ks >= XK_A && ks <= XK_Z) return static_cast<UINT>('A' + (ks - XK_A));
  if (ks >= XK_0 && ks <= XK_9) return static_cast<UINT>('0' + (ks - XK_0));
  if (ks >= XK_KP_0 && ks <= XK_KP_9) return static_cast<UINT>(VK_NUMPAD0 + (ks - XK_KP_0));
  if (ks >= XK_F1 && ks <= XK_F24) return static_cast<UINT>(VK_F1 + (ks - XK_F1));
  switch (ks) {
    case XK_BackSpace:
      return VK_BACK;
    case XK_Tab:
    case XK_ISO_Left_Tab:
      return VK_TAB;
    case XK_Return:
    case XK_KP_Enter:
      return VK_RETURN;
    // Left and right merge here, as they do for Ctrl and Alt; the scan code still tells the sides
    // apart.
    case XK_Shift_L:
    case XK_Shift_R:
      return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R:
      return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
      return VK_MENU;
    case XK_Pause:
      return VK_PAUSE;
    case XK_Caps_Lock:
      return VK_CAPITAL;
    case XK_Hangul:
      return VK_HANGUL;
    case XK_Hangul_Hanja:
      return VK_HANJA;
    case XK_Escape:
      return VK_ESCAPE;
    case XK_space:
    case XK_KP_Space:
      return VK_SPACE;
    case XK_Prior:
    // The keypad's navigation symbols arrive here when Num Lock is not in effect; otherwise
    // VirtualKeyOf has already swapped them for digits, which the range test above takes.
    case XK_KP_Prior:
      return VK_PRIOR;
    case XK_Next:
    case XK_KP_Next:
      return VK_NEXT;
    case XK_End:
    case XK_KP_End:
      return VK_END;
    case XK_Home:
    case XK_KP_Home:
      return VK_HOME;
    case XK_Left:
    case XK_KP_Left:
      return VK_LEFT;
    case XK_Up:
    case XK_KP_Up:
      return VK_UP;
    case XK_Right:
    case XK_KP_Right:
      return VK_RIGHT;
    case XK_Down:
    case XK_KP_Down:
      return VK_DOWN;
    case XK_Insert:
    case XK_KP_Insert:
      return VK_INSERT;
    case XK_Delete:
    case XK_KP_Delete:
      return VK_DELETE;
    case XK_Super_L:
      return VK_LWIN;
    case XK_Super_R:
      return VK_RWIN;
    case XK_Menu:
      return VK_APPS;
    case XK_KP_Multiply:
      return VK_MULTIPLY;
    case XK_KP_Add:
      return VK_ADD;
    case XK_KP_Subtract:
      return VK_SUBTRACT;
    case XK_KP_Decimal:
    case XK_KP_Separator:
      return VK_DECIMAL;
    case XK_KP_Divide:
      return VK_DIVIDE;
    case XK_Num_Lock:
      return VK_NUMLOCK;
    case XK_Scroll_Lock:
      return VK_SCROLL;
    // Punctuation is listed by its unshifted symbol only, because VirtualKeyOf looks keys up
    // without Shift.
    case XK_semicolon:
      return VK_OEM_1;
    case XK_equal:
      return VK_OEM_PLUS;
    case XK_comma:
      return VK_OEM_COMMA;
    case XK_minus:
      return VK_OEM_MINUS;
    case XK_period:
      return VK_OEM_PERIOD;
    case XK_slash:
      return VK_OEM_2;
    case XK_grave:
      return VK_OEM_3;
    case XK_bracketleft:
      return VK_OEM_4;
    case XK_backslash:
      return VK_OEM_5;
    case XK_bracketright:
      return VK_OEM_6;
    case XK_apostrophe:
      return VK_OEM_7;
    default:
      return 0;
  }
}

}  // namespace

UINT VirtualKeyOf(XKeyEvent* ev) {
  // The unshifted symbol names the key; keypad keys follow Num Lock, as on Windows.
  KeySym ks = XLookupKeysym(ev, 0);
  // Index 0 ignores modifiers, so keypad 7 reads as XK_KP_Home even with Num Lock on.
  // XLookupString applies the event's modifier state and yields XK_KP_7, hence VK_NUMPAD7 instead
  // of VK_HOME. If it finds no symbol, the first one stays.
  if (ks >= XK_KP_Space && ks <= XK_KP_9) {
    KeySym shifted = 0;
    char buf[8];
    XLookupString(ev, buf, sizeof buf, &shifted, nullptr);
    if (shifted != NoSymbol) ks = shifted;
  }
  return VirtualKeyOfKeysym(ks);
}

// X key codes are evdev codes plus 8. Key code 38 is evdev 30, returned unchanged as scan code
// 0x1E, the A key. Key codes below 8 give 0.
UINT ScanCodeOf(unsigned keycode) {
  const unsigned evdev = keycode >= 8 ? keycode - 8 : 0;
  // Bit 8 marks the keys that set 1 sends with an E0 prefix. It separates keypad Enter, 0x11C,
  // from the main Enter, 0x1C, though both have the virtual key VK_RETURN.
  constexpr UINT kExtended = 0x100;
  switch (evdev) {
    case 96:
      return 0x1C | kExtended;  // keypad Enter
    case 97:
      return 0x1D | kExtended;  // right Ctrl
    case 98:
      return 0x35 | kExtended;  // keypad divide
    case 100:
      return 0x38 | kExtended;  // right Alt
    case 102:
      return 0x47 | kExtended;  // Home
    case 103:
      return 0x48 | kExtended;  // Up
    case 104:
      return 0x49 | kExtended;  // Page Up
    case 105:
      return 0x4B | kExtended;  // Left
    case 106:
      return 0x4D | kExtended;  // Right
    case 107:
      return 0x4F | kExtended;  // End
    case 108:
      return 0x50 | kExtended;  // Down
    case 109:
      return 0x51 | kExtended;  // Page Down
    case 110:
      return 0x52 | kExtended;  // Insert
    case 111:
      return 0x53 | kExtended;  // Delete
    default:
      // The main block has the same numbers in evdev and set 1, so no table is needed for it;
      // codes from 0x80 up give 0.
      return evdev < 0x80 ? evdev : 0;
  }
}

// Gives the character a key types, or 0 for none. Only Shift and Caps Lock are consulted, so Ctrl
// with C still gives 'c'.
char16_t CharOfVirtualKey(UINT vk, const KeyStates& keys) {
  const bool shift = (keys[VK_SHIFT] & kKeyDown) != 0;
  const bool caps = (keys[VK_CAPITAL] & kKeyToggled) != 0;
  // Shift and Caps Lock cancel each other out: with both or neither, 'A' (65) becomes 65 + 32 =
  // 97, 'a'.
  if (vk >= 'A' && vk <= 'Z') return static_cast<char16_t>(shift != caps ? vk : vk + 32);
  // Caps Lock does not affect digits. With Shift held, a digit of the main row falls through to
  // the switch and gives 0.
  if (vk >= '0' && vk <= '9' && !shift) return static_cast<char16_t>(vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<char16_t>('0' + (vk - VK_NUMPAD0));
  switch (vk) {
    case VK_BACK:
      return 8;
    case VK_TAB:
      return 9;
    case VK_RETURN:
      return 13;
    case VK_ESCAPE:
      return 27;
    case VK_SPACE:
      return u' ';
    default:
      return 0;
  }
}

}  // namespace plat
