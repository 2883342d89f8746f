// The number of the process's threads, for tests that check what a call starts or ends.
#pragma once

#include <dirent.h>

#include <chrono>
#include <thread>

// Counted once those that were starting or ending have settled.
inline int SettledThreadCount() {
  auto count = [] {
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
      while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
      closedir(d);
    }
    return n;
  };
  int last = count();
  for (int stable = 0; stable < 5;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int now = count();
    stable = now == last ? stable + 1 : 0;
    last = now;
  }
  return last;
}
