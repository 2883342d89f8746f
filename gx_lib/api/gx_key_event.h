// Input event codes of the toolkit; the fourth value of an event is the wheel delta or the key
// code.
#pragma once

enum KeyEvent : int {
  KeyEvent_LButtonDown = 1,
  KeyEvent_LButtonUp = 2,
  KeyEvent_RButtonDown = 3,
  KeyEvent_RButtonUp = 4,
  KeyEvent_MouseMove = 6,
  KeyEvent_KeyDown = 8,
  KeyEvent_MouseWheel = 10,
  KeyEvent_WheelBack = 11,
  KeyEvent_WheelForward = 12,
  KeyEvent_LButtonDblClk = 14,
  KeyEvent_SpecialKey = 15,
  KeyEvent_CharInput = 16,
  KeyEvent_MouseLeave = 17,
};
