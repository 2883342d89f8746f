#include "resource_main.h"

#include <string>

namespace {

constexpr const char* kImageFolder = "Common/Images/";

// File of each image index. "button_wide.png" is loaded twice, so the normal and mouse-over
// states of the close buttons hold images of their own.
constexpr const char* kImageFiles[Resource_Main::kImageCount] = {
    "main_bg1.bmp",       "custom_control_bk4.bmp",
    "button_wide.png",    "button_wide.png",
    "button2_wide.png",   "cms_tittle.png",
    "menu1_on.png",       "menu1_off.png",
    "menu2_on.png",       "menu2_off.png",
    "menu3_on.png",       "menu3_off.png",
    "menu4_on.png",       "menu4_off.png",
    "menu5_on.png",       "menu5_off.png",
    "btn_min.png",        "btn_max.png",
    "btn_close.png",      "sub01.png",
    "sub02.png",          "sub03.png",
    "sub04.png",          "sub05.png",
    "sub06.png",          "icon_left.png",
    "icon_right.png",     "icon_page.png",
    "icon_left_pane.png", "icon_center1.png",
    "icon_center2.png",   "icon_center3.png",
    "icon_center4.png",   "nosignal_logo.png",
    "white.png",          "black.png",
};

// The order in which the files are read: the sub-menu images come before the window buttons.
constexpr int kLoadOrder[Resource_Main::kImageCount] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 19, 20,
    21, 22, 23, 24, 16, 17, 18, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35,
};

}  // namespace

void Resource_Main::Load() {
  baseFont.Create(owner, FONT_NanumGothic);
  uiFont.Create(owner, FONT_NanumSquareB);
  titleFont.Create(owner, FONT_NanumSquare_EB);
  for (const int index : kLoadOrder) {
    images[index].Load(owner, std::string(kImageFolder) + kImageFiles[index]);
  }
}
