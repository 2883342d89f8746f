// The demo host run as a user runs it, headless on an X server of its own for a few seconds, in
// its own window and in the library's video window: its screenshot, read from the window, shows
// every channel's picture in its cell.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <cstdlib>
#include <string>

#include "private_display.h"
#include "sdk_sim_control.h"

namespace {

void ShowsEveryChannel(const char* window);

TEST(Demo, RunsHeadlessAndItsScreenshotHasVideoInEveryCell) {
  ASSERT_TRUE(platform_tests::UsePrivateDisplay());
  for (const char* window : {"own", "library"}) {
    SCOPED_TRACE(window);
    ShowsEveryChannel(window);
  }
}

void ShowsEveryChannel(const char* window) {
  const std::string shot = testing::TempDir() + "demo_screenshot_" + window + ".png";
  std::remove(shot.c_str());
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl(KV_DEMO_PATH, KV_DEMO_PATH, "--seconds", "4", "--screenshot", shot.c_str(), "--size",
          "1280x720", "--window", window, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  int w = 0, h = 0, n = 0;
  unsigned char* rgb = stbi_load(shot.c_str(), &w, &h, &n, 3);
  ASSERT_NE(rgb, nullptr) << shot;
  ASSERT_EQ(w, 1280);
  ASSERT_EQ(h, 720);
  // 16 channels in a 4 x 4 grid of the 1278 x 718 grid window.
  const int cw = (w - 2) / 4;
  const int ch = (h - 2) / 4;
  for (int view = 0; view < 16; ++view) {
    uint8_t expected[3];
    SdkSim_ChannelColor(view, expected);
    const int x = (view % 4) * cw + cw / 2;
    const int y = (view / 4) * ch + ch / 5;
    const unsigned char* p = rgb + (static_cast<size_t>(y) * w + x) * 3;
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(p[c], expected[c], 32) << "view " << view << " component " << c;
    }
  }
  stbi_image_free(rgb);
}

}  // namespace
