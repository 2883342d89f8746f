/*
 * Forks one Xvfb per process and learns its display number through a pipe. The server writes the
 * number and a newline to the descriptor named by -displayfd, and the parent turns 42 into
 * DISPLAY=:42.
 */
#include "private_display.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>

namespace platform_tests {
namespace {

bool Start() {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // The server ends with the test process (it is never stopped earlier: the layer's
    // connection lives until the process exits).
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "+extension",
           "GLX", "+extension", "XTEST", "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent has to drop its own write end: while it stayed open, a failed exec would give no
  // end of file and poll would sit out its full 20 seconds.
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  while (poll(&p, 1, 20000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number.push_back(c);
  }
  close(fds[0]);
  if (number.empty()) {
    kill(pid, SIGKILL);
    return false;
  }
  setenv("DISPLAY", (":" + number).c_str(), 1);
  return true;
}

}  // namespace

bool UsePrivateDisplay() {
  static std::once_flag once;
  static bool started = false;
  std::call_once(once, [] { started = Start(); });
  return started;
}

}  // namespace platform_tests
