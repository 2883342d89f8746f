#include "real_input.h"

#include "window_test_seam.h"
#include "xtest_input.h"

namespace real_input {
namespace {

platform_tests::XTestInput& Input() {
  static platform_tests::XTestInput* input = new platform_tests::XTestInput;
  return *input;
}

Display* ProcessDisplay() { return static_cast<Display*>(platform_test::XDisplayOfProcess()); }

}  // namespace

bool RealInputAvailable() { return Input().Available(); }

void MovePointer(int x, int y) { Input().MoveTo(x, y); }

void ClickButton(unsigned button) { Input().Click(button); }

void PressButton(unsigned button, bool down) { Input().Button(button, down); }

void PressKey(const char* keysym, bool down) { Input().Key(XStringToKeysym(keysym), down); }

void TapKey(const char* keysym) { Input().Tap(XStringToKeysym(keysym)); }

DisplayHold::DisplayHold() { XLockDisplay(ProcessDisplay()); }

DisplayHold::~DisplayHold() { XUnlockDisplay(ProcessDisplay()); }

}  // namespace real_input
