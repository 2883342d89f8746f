// A host of the video wall for the viewer tests: the viewer created and started through the
// exports on a plain window of the platform layer, in the Overview's order and without any
// resize, and a widget drawn after the panels that reads each frame back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>

#include "frame_probe.h"
#include "kvar_video.h"
#include "library_globals.h"
#include "render_main.h"
#include "sdk_sim_control.h"
#include "stream_test_support.h"
#include "ui_center.h"
#include "win32.h"

// A top-level window whose procedure is the default one: the viewer hears of it only through
// the exports.
class PlainWindow {
 public:
  PlainWindow(int width, int height) {
    static const ATOM registered = [] {
      WNDCLASSW wc = {};
      wc.lpfnWndProc = DefWindowProcW;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = u"viewer_test_window";
      return RegisterClassW(&wc);
    }();
    (void)registered;
    hwnd = CreateWindowExW(0, u"viewer_test_window", u"viewer test", WS_POPUP | WS_VISIBLE, 0, 0,
                           width, height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~PlainWindow() {
    if (hwnd) DestroyWindow(hwnd);
  }
  HWND hwnd = nullptr;
};

using Rgb = std::tuple<int, int, int>;

inline Rgb ChannelRgb(int channel) {
  uint8_t rgb[3];
  SdkSim_ChannelColor(channel, rgb);
  return {rgb[0], rgb[1], rgb[2]};
}

// Within what the codec and the filtering leave of a flat colour.
inline bool Near(const Rgb& a, const Rgb& b, int tolerance = 32) {
  return std::abs(std::get<0>(a) - std::get<0>(b)) <= tolerance &&
         std::abs(std::get<1>(a) - std::get<1>(b)) <= tolerance &&
         std::abs(std::get<2>(a) - std::get<2>(b)) <= tolerance;
}

inline bool IsRed(const Rgb& c) {
  return std::get<0>(c) > 200 && std::get<1>(c) < 60 && std::get<2>(c) < 60;
}

class ViewerWall {
 public:
  explicit ViewerWall(int width = 640, int height = 480) : window(width, height) {
    kvVideoGLCreate();
    viewer = g_render_main.Get();
  }
  ~ViewerWall() {
    if (probe) {
      const auto lock = viewer->LockUi();
      probe->Detach();
      probe.reset();
    }
    viewer.reset();
    kvVideoGLCreate();  // the render thread is joined before the window goes
  }
  void Start() { kvVideoGLStart(window.hwnd); }
  // Waits for the init hook, then puts the probe on top of the panels.
  bool Ready() {
    if (!WaitUntil([&] { return viewer->initialised.load(); })) return false;
    {
      const auto lock = viewer->LockUi();
      probe = std::make_unique<ProbeWidget>(viewer->GetDC());
    }
    return probe->Fresh();
  }
  bool StartAndWait() {
    Start();
    return Ready();
  }
  // Waits until the frames show what pred expects (pictures come at 25 a second).
  bool Shows(const std::function<bool()>& pred) {
    return WaitUntil([&] { return probe->Fresh() && pred(); }, std::chrono::seconds(20));
  }
  Rgb At(int x, int y) { return probe->At(x, y); }

  PlainWindow window;
  std::shared_ptr<RenderMain> viewer;
  std::unique_ptr<ProbeWidget> probe;
};

// The simulated recorder with 640 x 360 pictures, logged in through the library, whose
// streams the tests connect to views.
class Recorder {
 public:
  Recorder() {
    SdkSim_Reset();
    rec_ = UseRecorder(0, 16);
    for (int ch = 0; ch < 16; ++ch) SdkSim_Prepare(SDK_SIM_CODEC_H264, 640, 360, ch, 25);
    EXPECT_EQ(kvVideoNetClient_Start(), 0);
    huser = LoginThroughLibrary(Family::VideoNetClient, rec_);
    EXPECT_GT(huser, 0);
  }
  ~Recorder() { kvVideoNetClient_Stop(); }
  // Device channel `channel` as a live stream in view; started unless told otherwise.
  int64_t Show(int channel, int view, bool start = true) {
    const int64_t stream = ConnectThroughLibrary(Family::VideoNetClient, huser, channel, false);
    EXPECT_NE(stream, -1);
    EXPECT_EQ(RegisterThroughLibrary(Family::VideoNetClient, stream, huser, view), 0);
    if (start) {
      EXPECT_EQ(ControlThroughLibrary(Family::VideoNetClient, stream, 1), 0);
    }
    return stream;
  }
  // Device channel `channel` played back into slot.
  int64_t PlayInto(int channel, int slot) {
    const int64_t stream = ConnectThroughLibrary(Family::VideoNetClient, huser, channel, false);
    EXPECT_EQ(kvVideoNetClient_HistoryStreamCB(stream, huser, slot), 0);
    EXPECT_EQ(ControlThroughLibrary(Family::VideoNetClient, stream, 1), 0);
    return stream;
  }
  int huser = 0;

 private:
  SdkSimRecorder rec_;
};

// A click and a double click at window point (x, y), as a host forwards them.
inline void DoubleClickAt(int x, int y) {
  for (const KeyEvent e :
       {KeyEvent_LButtonDown, KeyEvent_LButtonUp, KeyEvent_LButtonDblClk, KeyEvent_LButtonUp}) {
    kvVideoGLEvent(e, x, y, 0);
  }
}

inline std::string SdkLog() {
  std::string log(static_cast<size_t>(SdkSim_ReadLog(nullptr, 0)) + 1, '\0');
  SdkSim_ReadLog(log.data(), static_cast<int>(log.size()));
  return log;
}
