// Real pointer and keyboard input through XTest, behind plain functions, so that tests of the
// toolkit and the viewer need no X header (Xlib's Window would clash with the toolkit's widget class).
#pragma once

namespace real_input {

bool RealInputAvailable();
void MovePointer(int x, int y);
void ClickButton(unsigned button);
void PressButton(unsigned button, bool down);
// Keys by their X keysym names ("Escape", "Alt_L", "F4").
void PressKey(const char* keysym, bool down);
void TapKey(const char* keysym);

// Holds the process's X display while it lives: no other thread's X call gets through.
class DisplayHold {
 public:
  DisplayHold();
  ~DisplayHold();
  DisplayHold(const DisplayHold&) = delete;
  DisplayHold& operator=(const DisplayHold&) = delete;
};

}  // namespace real_input
