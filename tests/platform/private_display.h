// Gives the test process an X server of its own, so that tests which move the one pointer
// of a server or stack windows cannot disturb, or be disturbed by, tests running in parallel.
#pragma once

namespace platform_tests {

// Starts a private Xvfb on first call and points DISPLAY at it; must run before the process
// first uses X. False (and DISPLAY left alone) when no server could be started.
bool UsePrivateDisplay();

}  // namespace platform_tests
