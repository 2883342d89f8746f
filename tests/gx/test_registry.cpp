/*
 * Exercises the process-wide registry behind the screen calls: the list vec_gl_device, where a
 * screen's number is its position, and map_gl_ui, which leads from a widget to its owner. Screens
 * enter and leave through gxGL_NewInstance and gxGL_Delete, widgets enter through the fixture's
 * Make or the creator functions, and GetDeviceIndexUi answers from this shared state. The tests
 * check how numbers shift on deletion, which widgets may be parents, how scales are computed, what
 * null arguments give, and in which order the log reports these steps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "console_test_seam.h"
#include "gl_device.h"
#include "gx_gl_api.h"
#include "gx_log.h"
#include "gx_ui_api.h"

namespace {

// The registry is process-wide: each test starts and ends with it empty.
struct Registry : ::testing::Test {
  void SetUp() override { ASSERT_TRUE(vec_gl_device.empty()); }
  void TearDown() override {
    // Ends only because each delete takes the front device out of the list. The pointer is a local
    // copy, since gxGL_Delete sets the variable it is given to null.
    while (!vec_gl_device.empty()) {
      gxGL* g = vec_gl_device.front()->gl.get();
      gxGL_Delete(&g);
    }
    map_gl_ui.clear();
  }

  // A widget made for a screen's device as the creators do: owned by the device, mapped to owner.
  Widget* Make(Widget* parent, Widget* owner) {
    auto w = std::make_shared<Widget>(parent);
    // The parent has to be a screen or a widget owned by one: otherwise the lookup gives -1, which
    // is no index into the list. The list's copy of the shared pointer keeps the widget alive
    // after the return.
    vec_gl_device[GetDeviceIndexUi(parent)]->ui_list.push_back(w);
    AddUiTable(owner, w.get());
    return w.get();
  }
};

TEST_F(Registry, DeviceNumbersFollowNewAndDelete) {
  gxGL* first = gxGL_NewInstance();
  gxGL* second = gxGL_NewInstance();
  EXPECT_EQ(GetDeviceIndexUi(first), 0);
  EXPECT_EQ(GetDeviceIndexUi(second), 1);
  Widget* onSecond = Make(second, second);

  gxGL* handle = first;
  gxGL_Delete(&handle);
  EXPECT_EQ(handle, nullptr);
  // Numbers are positions, not fixed ids: with the first device gone, the second moves from 1 to
  // 0, and its widget follows through its owner.
  EXPECT_EQ(GetDeviceIndexUi(second), 0);
  EXPECT_EQ(GetDeviceIndexUi(onSecond), 0);
  EXPECT_EQ(GetDeviceIndexUi(first), -1);

  // A second delete through the same (now null) variable changes nothing.
  gxGL_Delete(&handle);
  EXPECT_EQ(vec_gl_device.size(), 1u);

  // A handle that no device holds is left as it was.
  gxGL* stale = first;
  gxGL_Delete(&stale);
  EXPECT_EQ(stale, first);

  handle = second;
  gxGL_Delete(&handle);
  EXPECT_TRUE(vec_gl_device.empty());
  EXPECT_TRUE(map_gl_ui.empty());
  gxGL* again = gxGL_NewInstance();
  EXPECT_EQ(GetDeviceIndexUi(again), 0);
}

TEST_F(Registry, OwnerRuleDecidesWhoCanPlaceChildren) {
  gxGL* screen = gxGL_NewInstance();
  Widget* window = Make(screen, screen);    // a window: owned by the screen
  Widget* direct = Make(screen, screen);    // a widget made directly on the screen
  // Stored in the device's list, as its parent resolves to 0, yet its own lookup gives -1: its
  // owner is the window, not a screen.
  Widget* inWindow = Make(window, window);  // a widget inside a window
  Widget unregistered;

  struct Case {
    const char* what;
    Widget* widget;
    int device;
  };
  const Case cases[] = {
      {"the screen itself", screen, 0},        {"a window", window, 0},
      {"a widget on the screen", direct, 0},   {"a widget inside a window", inWindow, -1},
      {"never registered", &unregistered, -1}, {"null", nullptr, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(GetDeviceIndexUi(c.widget), c.device) << c.what;

  // The first owner stays.
  AddUiTable(window, direct);
  // Had the second call replaced the owner, direct would belong to window and its lookup would
  // turn from 0 to -1.
  EXPECT_EQ(map_gl_ui.at(direct), screen);
}

TEST_F(Registry, ScaleGettersPerMode) {
  gxGL* screen = gxGL_NewInstance();
  struct Case {
    int mode;
    double x;
    double y;
  };
  const Case cases[] = {{0, 0.5, 0.5}, {1, 0.5, 0.5}, {2, 0.5, 0.5}, {3, 1.0, 1.0}, {7, 1.0, 1.0}};
  for (const Case& c : cases) {
    // With equal proportions modes 0 to 2 agree: 960 / 1920 = 540 / 1080 = 0.5. Modes 3 and 7 do
    // not scale.
    gxGL_SetScale(screen, 1920, 1080, c.mode);
    EXPECT_DOUBLE_EQ(gxGL_GetScaleX(screen, 960, 540), c.x) << c.mode;
    EXPECT_DOUBLE_EQ(gxGL_GetScaleY(screen, 960, 540), c.y) << c.mode;
  }
  // The height alone would give 1080 / 540 = 2; mode 1 takes 960 / 1920 = 0.5 for y as well.
  gxGL_SetScale(screen, 1920, 540, 1);
  EXPECT_DOUBLE_EQ(gxGL_GetScaleY(screen, 960, 1080), 0.5);  // fit width: from the width
}

TEST_F(Registry, NullScreenAndNullHandleDoNothing) {
  std::function<void()> cb = [] {};
  gxGL_SetGrahpicsDevice(nullptr, nullptr);
  gxGL_Start(nullptr, true);
  gxGL_SetCallBack_GlInit(nullptr, &cb);
  gxGL_SetCallBack_GlUpdate(nullptr, &cb);
  gxGL_SetCallBack_GlDraw(nullptr, &cb);
  gxGL_SetScale(nullptr, 1, 1, 0);
  gxGL_GlResize(nullptr, 10, 10);
  gxGL_GlUpdate(nullptr, 0);
  gxGL_GlKeyEvent(nullptr, KeyEvent_LButtonDown, 1, 1, 0);
  gxGL_LogShow(nullptr);
  gxGL_Delete(nullptr);
  EXPECT_EQ(gxGL_GetScaleX(nullptr, 10, 10), 1.0);
  EXPECT_EQ(gxGL_GetScaleY(nullptr, 10, 10), 1.0);
  EXPECT_EQ(gxGL_GetWindowSize(nullptr).width, 0.0);
  EXPECT_EQ(gxGL_GetWindowSize(nullptr).height, 0.0);
  EXPECT_EQ(gxGL_GetHWND(nullptr), nullptr);
  EXPECT_EQ(gxGL_GetParent(nullptr), nullptr);

  gxGL* screen = gxGL_NewInstance();
  gxGL_SetCallBack_GlInit(screen, nullptr);  // a null callback pointer is ignored too
  gxGL_GlResize(screen, 640, 480);
  EXPECT_EQ(gxGL_GetWindowSize(screen).width, 640.0);
  // A screen is its own parent, just as it is its own owner in the map.
  EXPECT_EQ(gxGL_GetParent(screen), static_cast<Widget*>(screen));
}

// With the memory manager's log on, a screen's life and a refused creation show on the console:
// the registry's lines in their colours, pointers cut to their low 32 bits.
TEST_F(Registry, MemoryManagerLinesFollowAScreensLifeAndARefusedCreation) {
  using platform_test::ConsoleRecord;
  constexpr WORD kRaw = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
  constexpr WORD kBlue = FOREGROUND_BLUE | FOREGROUND_INTENSITY;
  constexpr WORD kGreen = FOREGROUND_GREEN | FOREGROUND_INTENSITY;
  constexpr WORD kRed = FOREGROUND_RED | FOREGROUND_INTENSITY;
  auto line = [](WORD colour, const std::string& text) {
    return ConsoleRecord(colour, text + "\n");
  };
  auto n = [](const void* p) { return std::to_string(PtrLow32(p)); };
  platform_test::ConsoleReset();
  ASSERT_TRUE(AllocConsole());
  // A null handle cached while the process had no console would swallow the coloured lines below,
  // and only the raw ones would show.
  gx_log_detail::ResetConsoleCacheForTest();
  gxGL_LogShow_MemoryManager();

  platform_test::ConsoleCaptureBegin();
  gxGL* screen = gxGL_NewInstance();
  EXPECT_EQ(platform_test::ConsoleCaptureEnd(),
            (std::vector<ConsoleRecord>{line(kRaw, "gxGLDevice() new"), line(kBlue, "AutoScale()"),
                                        line(kRaw, "gxGL_NewInstance " + n(screen)),
                                        line(kRed, "AddUi Map, " + n(screen) + " " + n(screen)),
                                        line(kRed, "AddUiTable, map_gl_ui.size() : 1"),
                                        line(kRaw, "ed gxGL_NewInstance " + n(screen))}));

  // Screen, window and inner button bring the map to 3 entries, so the accepted button further
  // down makes 4.
  gxUi* window = gxUi_Window_Create(screen, 200, 100, 0, 0);
  gxUi* inWindow = gxUi_Button_Create(window, 50, 20, 0, 0, "in", nullptr, 15);
  ASSERT_TRUE(window && inWindow);
  Widget unregistered;
  struct Refused {
    const char* what;
    gxUi* parent;
  } const refused[] = {
      {"a widget inside a window", inWindow},
      {"a parent never registered", &unregistered},
  };
  for (const Refused& r : refused) {
    platform_test::ConsoleCaptureBegin();
    EXPECT_EQ(gxUi_Button_Create(r.parent, 10, 10, 0, 0, "no", nullptr, 15), nullptr) << r.what;
    // The lookup line alone, without "find monitor" or "AddUi Map": the refusal comes before
    // anything is registered.
    EXPECT_EQ(platform_test::ConsoleCaptureEnd(),
              std::vector<ConsoleRecord>{line(kBlue, "GetDeviceIndexUi : " + n(r.parent))})
        << r.what;
  }
  // An accepted one, for contrast: the lookup finds the screen, the table takes the widget.
  platform_test::ConsoleCaptureBegin();
  gxUi* onScreen = gxUi_Button_Create(screen, 10, 10, 0, 0, "yes", nullptr, 15);
  EXPECT_EQ(platform_test::ConsoleCaptureEnd(),
            (std::vector<ConsoleRecord>{line(kBlue, "GetDeviceIndexUi : " + n(screen)),
                                        line(kGreen, "find monitor"),
                                        line(kRed, "AddUi Map, " + n(onScreen) + " " + n(screen)),
                                        line(kRed, "AddUiTable, map_gl_ui.size() : 4")}));

  platform_test::ConsoleCaptureBegin();
  gxGL* handle = screen;
  gxGL_Delete(&handle);
  std::vector<ConsoleRecord> deleted = platform_test::ConsoleCaptureEnd();
  EXPECT_EQ(handle, nullptr);
  // The device's own line comes as it is destroyed; where among the last lines is left aside.
  const auto destroyed =
      std::find(deleted.begin(), deleted.end(), line(kRaw, "~gxGLDevice() delete"));
  ASSERT_NE(destroyed, deleted.end());
  const auto removedAt = std::find(deleted.begin(), deleted.end(), line(kRaw, "Delete Device [0]"));
  // The device leaves the list before it is destroyed. Compared ahead of the erase, while both
  // iterators are valid; a missing removal line would be end() and fail here too.
  EXPECT_LT(removedAt, destroyed);
  deleted.erase(destroyed);
  // The ui count of 3 is the window, the button in it and the button on the screen; the screen
  // itself is in the map but not in this count.
  EXPECT_EQ(deleted,
            (std::vector<ConsoleRecord>{
                line(kRaw, "Devuce gxGL_Delete() in"), line(kRaw, "Devuce [0] GlClose() in"),
                line(kRaw, "Devuce [0] GlClose() out"),
                line(kRaw, "Devuce [0] CallbackFunctionClear() in"),
                line(kRaw, "Point Map erase[gl]"), line(kRaw, "Device [0] Ui count : 3"),
                line(kRaw, "Device [0] Ui count : 3"), line(kRaw, "Device [0] image count : 0"),
                line(kRaw, "Device [0] image count : 0"), line(kRaw, "Device Count : 1"),
                line(kRaw, "Delete Device [0]"), line(kRaw, "Device Count : 0")}));
  // The fixture clears the registry but not the console, so this test puts it back itself.
  platform_test::ConsoleReset();
  gx_log_detail::ResetConsoleCacheForTest();
}

}  // namespace
