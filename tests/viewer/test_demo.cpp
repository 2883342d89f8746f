// The demo host run as a user runs it, headless on an X server of its own for a few seconds, in
// its own window and in the library's video window: its screenshot, read from the window, shows
// every channel's picture in its cell, in the grid it says it shows. A grid the wall would
// refuse is refused before anything starts.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "private_display.h"
#include "sdk_sim_control.h"

namespace {

struct DemoRun {
  int status = -1;  // the exit status, -1 when the demo did not exit by itself
  std::string out;  // stdout and stderr
};

DemoRun RunDemo(std::vector<std::string> args) {
  args.insert(args.begin(), KV_DEMO_PATH);
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(KV_DEMO_PATH, argv.data());
    _exit(127);
  }
  close(fds[1]);
  DemoRun run;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) run.out.append(buffer, n);
  close(fds[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

// Runs the demo with channels views for some seconds and checks that it reports a columns x
// rows grid and that the middle of every view's picture has its channel's colour.
void ShowsEveryChannel(const char* window, int channels, int columns, int rows,
                       const char* seconds) {
  const std::string shot =
      testing::TempDir() + "demo_screenshot_" + window + "_" + std::to_string(channels) + ".png";
  std::remove(shot.c_str());
  const DemoRun run = RunDemo({"--seconds", seconds, "--screenshot", shot, "--size", "1280x720",
                               "--window", window, "--channels", std::to_string(channels)});
  ASSERT_EQ(run.status, 0) << run.out;
  const std::string grid = std::to_string(channels) + " of " + std::to_string(channels) +
                           " channels in a " + std::to_string(columns) + " x " +
                           std::to_string(rows) + " grid";
  EXPECT_NE(run.out.find(grid), std::string::npos) << run.out;

  int w = 0, h = 0, n = 0;
  unsigned char* rgb = stbi_load(shot.c_str(), &w, &h, &n, 3);
  ASSERT_NE(rgb, nullptr) << shot;
  ASSERT_EQ(w, 1280);
  ASSERT_EQ(h, 720);
  // The grid window is 1278 x 718; each picture's top three quarters show the colour.
  const int cw = (w - 2) / columns;
  const int ch = (h - 2) / rows;
  ASSERT_GE(columns * rows, channels);
  int shown = 0;
  std::string wrong;
  for (int view = 0; view < channels; ++view) {
    uint8_t expected[3];
    SdkSim_ChannelColor(view, expected);
    const int x = (view % columns) * cw + cw / 2;
    const int y = (view / columns) * ch + ch / 3;
    const unsigned char* p = rgb + (static_cast<size_t>(y) * w + x) * 3;
    bool near = true;
    for (int c = 0; c < 3; ++c) near = near && std::abs(p[c] - expected[c]) <= 32;
    if (near) {
      ++shown;
    } else {
      wrong += " " + std::to_string(view);
    }
  }
  EXPECT_EQ(shown, channels) << "views without their channel's picture:" << wrong;
  stbi_image_free(rgb);
}

TEST(Demo, RunsHeadlessAndItsScreenshotHasVideoInEveryCell) {
  ASSERT_TRUE(platform_tests::UsePrivateDisplay());
  for (const char* window : {"own", "library"}) {
    SCOPED_TRACE(window);
    ShowsEveryChannel(window, 16, 4, 4, "4");
  }
}

// The square 12 x 11 grid would have more cells than the wall shows: 128 channels take 16 x 8,
// and every view whose slot has a texture shows its channel there.
TEST(Demo, ShowsAllOfItsLargestWallInAGridTheLibraryTakes) {
  ASSERT_TRUE(platform_tests::UsePrivateDisplay());
  // Sanitizer builds need seconds before 128 streams have caught up.
  ShowsEveryChannel("own", 128, 16, 8, "10");
}

TEST(Demo, RefusesAGridTheWallWouldRefuse) {
  struct Row {
    const char* what;
    const char* grid;
    const char* message;
  } rows[] = {
      {"more than 128 cells", "12x11", "132 cells"},
      {"far more, beyond an int", "100000x100000", "10000000000 cells"},
      {"no column", "0x4", "at least one column"},
      {"negative rows", "4x-2", "at least one column"},
      {"not a grid", "4by4", "at least one column"},
  };
  for (const Row& row : rows) {
    const DemoRun run = RunDemo({"--grid", row.grid, "--seconds", "1"});
    EXPECT_NE(run.status, 0) << row.what;
    EXPECT_NE(run.status, -1) << row.what;
    EXPECT_NE(run.out.find(row.message), std::string::npos) << row.what << ": " << run.out;
    EXPECT_EQ(run.out.find("channels in a"), std::string::npos) << row.what;
  }
}

}  // namespace
