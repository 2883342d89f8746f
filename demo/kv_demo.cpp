// A host of the video wall: loads the libraries, opens its own top-level window, starts the
// viewer on it, logs in to the simulated recorder, shows N live channels in a grid and pumps
// its messages. Once a second it prints what went through the video path; at the end it can
// write what the window shows to a PNG file.
//
//   kv_demo [--channels N] [--grid CxR] [--quality low|high] [--seconds S] [--screenshot F]
//           [--size WxH] [--window own|library]
//
// The wall takes the mouse: a click selects a view, a drag swaps two views, a double click zooms
// (drag pans, the wheel zooms), a right click opens the quality and close menu. With --window own
// (the default) the demo's window forwards its input through kvVideoGLEvent; with --window
// library the library's own video window (kvWindowCreate) sits inside the demo's window and
// forwards it, runs the menu's commands and tells the demo of clicks, closed views and ESC and
// ALT+F4, which end the demo. Without --seconds it runs until its window is closed.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kvar_video.h"
#include "sdk_sim_control.h"
#include "win32.h"
#include "window_test_seam.h"

namespace {

// The most views the wall shows; kvVideoGLSetMonitor refuses a grid of more cells.
constexpr int kMaxCells = 128;

struct Options {
  int channels = 16;
  int columns = 0;  // 0: the smallest grid the wall takes that holds every channel
  int rows = 0;
  bool high = false;
  double seconds = 0;  // 0: until the window closes
  std::string screenshot;
  int width = 1280;
  int height = 720;
  bool libraryWindow = false;  // the library's video window inside the demo's
};

[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr,
               "kv_demo: %s\nusage: kv_demo [--channels 1..128] [--grid CxR] [--quality low|high] "
               "[--seconds S] [--screenshot file.png] [--size WxH] [--window own|library]\n",
               why);
  std::exit(2);
}

bool ParsePair(const char* text, int* a, int* b) {
  char extra = 0;
  return std::sscanf(text, "%dx%d%c", a, b, &extra) == 2;
}

// The grid whose longer side is shortest, then with the fewest cells, at most kMaxCells, that
// holds every channel, columns at least rows: 4 x 4 for 16 channels, 16 x 8 for 128, where the
// square 12 x 11 would have more cells than the wall shows.
void ChooseGrid(int channels, int* columns, int* rows) {
  for (int side = 1; side <= kMaxCells; ++side) {
    const int needed = (channels + side - 1) / side;
    if (needed <= side && side * needed <= kMaxCells) {
      *columns = side;
      *rows = needed;
      return;
    }
  }
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) Usage(("missing value of " + arg).c_str());
    const char* value = argv[++i];
    if (arg == "--channels") {
      o.channels = std::atoi(value);
      if (o.channels < 1 || o.channels > kMaxCells) Usage("channels must be 1 to 128");
    } else if (arg == "--grid") {
      if (!ParsePair(value, &o.columns, &o.rows) || o.columns < 1 || o.rows < 1)
        Usage("grid must be CxR with at least one column and one row");
      if (static_cast<int64_t>(o.columns) * o.rows > kMaxCells) {
        Usage(("grid " + std::to_string(o.columns) + "x" + std::to_string(o.rows) + " has " +
               std::to_string(static_cast<int64_t>(o.columns) * o.rows) +
               " cells; the wall shows at most " + std::to_string(kMaxCells))
                  .c_str());
      }
    } else if (arg == "--quality") {
      if (std::strcmp(value, "low") && std::strcmp(value, "high")) Usage("quality is low or high");
      o.high = !std::strcmp(value, "high");
    } else if (arg == "--seconds") {
      o.seconds = std::atof(value);
      if (o.seconds <= 0) Usage("seconds must be positive");
    } else if (arg == "--screenshot") {
      o.screenshot = value;
    } else if (arg == "--size") {
      if (!ParsePair(value, &o.width, &o.height) || o.width < 64 || o.height < 64)
        Usage("size must be WxH of at least 64x64");
    } else if (arg == "--window") {
      if (std::strcmp(value, "own") && std::strcmp(value, "library"))
        Usage("window is own or library");
      o.libraryWindow = !std::strcmp(value, "library");
    } else {
      Usage(("unknown option " + arg).c_str());
    }
  }
  if (o.columns == 0) ChooseGrid(o.channels, &o.columns, &o.rows);
  return o;
}

// The mouse messages the wall takes, with their event numbers of kvVideoGLEvent.
struct MouseForward {
  UINT message;
  int event;
};
constexpr MouseForward kMouseForwards[] = {
    {WM_MOUSEMOVE, 6},   {WM_LBUTTONDOWN, 1}, {WM_LBUTTONUP, 2},   {WM_LBUTTONDBLCLK, 14},
    {WM_RBUTTONDOWN, 3}, {WM_RBUTTONUP, 4},   {WM_MOUSEWHEEL, 10},
};

// With the library's window: the demo's child that kvWindowCreate puts it into, and the video
// window itself. Main thread only.
HWND g_host_child = nullptr;
HWND g_video_window = nullptr;

// Notifications of the library's video window to its host window.
constexpr UINT kViewClicked = 5000;
constexpr UINT kViewClosed = 2000;

// The messages only the library's video window sends; false for any other.
bool HostNotification(HWND hwnd, UINT message, WPARAM wParam) {
  switch (message) {
    case kViewClicked:
      return true;
    case kViewClosed:
      std::printf("kv_demo: the view of slot %d was closed\n", static_cast<int>(wParam));
      std::fflush(stdout);
      return true;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (wParam == VK_ESCAPE || (message == WM_SYSKEYDOWN && wParam == VK_F4)) {
        DestroyWindow(hwnd);
      }
      return true;
    default:
      return false;
  }
}

LRESULT CALLBACK DemoWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_video_window) {
    // The video window takes the input and the size; the demo keeps the two filling its window.
    if (message == WM_SIZE) {
      SetWindowPos(g_host_child, nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam),
                   SWP_NOACTIVATE | SWP_NOZORDER);
      kvWindowSetPosition(g_video_window, 0, 0, LOWORD(lParam), HIWORD(lParam));
      return 0;
    }
    if (HostNotification(hwnd, message, wParam)) return 0;
  }
  switch (message) {
    case WM_SIZE:
      kvVideoGLResize(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_COMMAND:
      // The popup's commands come to the window of the wall's screen; this host only tells.
      std::printf("kv_demo: popup command %d\n", static_cast<int>(LOWORD(wParam)));
      std::fflush(stdout);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    default:
      break;
  }
  for (const MouseForward& f : kMouseForwards) {
    if (f.message != message) continue;
    const int wheel = message == WM_MOUSEWHEEL ? GET_WHEEL_DELTA_WPARAM(wParam) : 0;
    kvVideoGLEvent(f.event, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), wheel);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND OpenWindow(const Options& o) {
  WNDCLASSW wc = {};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = DemoWindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = u"kv_demo";
  if (!RegisterClassW(&wc)) return nullptr;
  return CreateWindowExW(0, u"kv_demo", u"kvar_video demo", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                         o.width, o.height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// The library's video window inside a child of window, which is the foreground window now that
// it has been shown; the video window to start the viewer on, or null.
HWND OpenLibraryWindow(HWND window, const Options& o) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = u"kv_demo_child";
  RegisterClassW(&wc);
  g_host_child = CreateWindowExW(0, u"kv_demo_child", u"", WS_CHILD | WS_VISIBLE, 0, 0, o.width,
                                 o.height, window, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!g_host_child) return nullptr;
  HWND video = kvWindowCreate();
  if (!video || GetParent(video) != g_host_child) return nullptr;
  kvWindowSetPosition(video, 0, 0, o.width, o.height);
  g_video_window = video;
  return video;
}

int Login() {
  SdkSimRecorder rec;
  SdkSim_DefaultRecorder(&rec);
  VideoNetLoginInfo login{};
  std::snprintf(login.address, sizeof(login.address), "%s", rec.address);
  login.port = rec.port;
  std::snprintf(login.user, sizeof(login.user), "%s", rec.user);
  std::snprintf(login.password, sizeof(login.password), "%s", rec.password);
  int huser = 0;
  return kvVideoNetClient_UserLogin(&login, &huser) == 0 ? huser : 0;
}

// The default recorder has 16 inputs; a wall of more channels gets a recorder with as many.
void ProvideChannels(int channels) {
  SdkSimRecorder rec;
  SdkSim_DefaultRecorder(&rec);
  if (channels <= rec.channels) return;
  rec.channels = channels;
  SdkSim_AddRecorder(&rec);
}

int ConnectChannels(int huser, const Options& o) {
  int connected = 0;
  for (int view = 0; view < o.channels; ++view) {
    int64_t stream = -1;
    const StreamConnectInfo info{view, 1, o.high ? VNC_STREAM_HIGH : VNC_STREAM_LOW};
    if (kvVideoNetClient_RealStreamConnect(&stream, huser, &info) != 0) continue;
    if (kvVideoNetClient_StreamMediaCB(stream, huser, view) != 0) continue;
    if (kvVideoNetClient_StreamMediaControl(stream, 1) == 0) ++connected;
  }
  return connected;
}

// What the window shows now, read from the X server, as tightly packed RGB rows top down.
bool CaptureWindow(HWND hwnd, int* width, int* height, std::vector<unsigned char>* rgb) {
  const unsigned long xwin = platform_test::XWindowOf(hwnd);
  Display* dpy = XOpenDisplay(nullptr);
  if (!xwin || !dpy) {
    if (dpy) XCloseDisplay(dpy);
    return false;
  }
  XWindowAttributes attrs;
  bool ok = XGetWindowAttributes(dpy, xwin, &attrs) != 0;
  XImage* image = ok ? XGetImage(dpy, xwin, 0, 0, static_cast<unsigned>(attrs.width),
                                 static_cast<unsigned>(attrs.height), AllPlanes, ZPixmap)
                     : nullptr;
  if (image) {
    *width = image->width;
    *height = image->height;
    rgb->resize(static_cast<size_t>(image->width) * image->height * 3);
    const unsigned long masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
    int shifts[3];
    for (int c = 0; c < 3; ++c) {
      shifts[c] = 0;
      while (masks[c] && !((masks[c] >> shifts[c]) & 1)) ++shifts[c];
    }
    size_t i = 0;
    for (int y = 0; y < image->height; ++y) {
      for (int x = 0; x < image->width; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        for (int c = 0; c < 3; ++c) {
          const unsigned long top = masks[c] >> shifts[c];
          const unsigned long v = (p & masks[c]) >> shifts[c];
          (*rgb)[i++] = static_cast<unsigned char>(top ? v * 255 / top : 0);
        }
      }
    }
    XDestroyImage(image);
  }
  XCloseDisplay(dpy);
  return image != nullptr;
}

bool WriteScreenshot(HWND hwnd, const std::string& path) {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  if (!CaptureWindow(hwnd, &w, &h, &rgb)) return false;
  return stbi_write_png(path.c_str(), w, h, 3, rgb.data(), w * 3) != 0;
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void PrintRates(const KvVideoStats& now, const KvVideoStats& before, double interval) {
  auto rate = [&](int64_t a, int64_t b) { return static_cast<double>(a - b) / interval; };
  std::printf(
      "frames/s: received %.0f, decoded %.0f, uploaded %.0f, drawn %.0f (wall frames %.0f); "
      "dropped %lld in the decoder, %lld replaced before upload\n",
      rate(now.framesReceived, before.framesReceived),
      rate(now.picturesDecoded, before.picturesDecoded),
      rate(now.picturesUploaded, before.picturesUploaded),
      rate(now.picturesShown, before.picturesShown), rate(now.framesDrawn, before.framesDrawn),
      static_cast<long long>(now.packetsDropped - before.packetsDropped),
      static_cast<long long>(now.picturesReplaced - before.picturesReplaced));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);

  kvVideoGLCreate();
  const HWND window = OpenWindow(o);
  if (!window) {
    std::fprintf(stderr, "kv_demo: no window (is DISPLAY set?)\n");
    return 1;
  }
  HWND wall = window;
  if (o.libraryWindow) {
    wall = OpenLibraryWindow(window, o);
    if (!wall) {
      std::fprintf(stderr, "kv_demo: the library's video window did not come\n");
      return 1;
    }
  }
  kvVideoGLStart(wall);
  ProvideChannels(o.channels);
  if (kvVideoNetClient_Start() != 0) {
    std::fprintf(stderr, "kv_demo: the SDK did not start\n");
    return 1;
  }
  const int huser = Login();
  if (!huser) {
    std::fprintf(stderr, "kv_demo: login failed\n");
    return 1;
  }
  kvVideoGLSetMonitor(o.columns, o.rows);
  kvVideoUpdateDelay(0);
  const int connected = ConnectChannels(huser, o);
  kvVideoGLBGText("NO VIDEO");
  std::printf("kv_demo: %d of %d channels in a %d x %d grid, %s quality, in %s window\n", connected,
              o.channels, o.columns, o.rows, o.high ? "high" : "low",
              o.libraryWindow ? "the library's video" : "its own");
  std::fflush(stdout);

  const auto start = std::chrono::steady_clock::now();
  auto lastPrint = start;
  KvVideoStats before{};
  kvVideoGetStats(&before);
  bool open = true;
  while (open) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) open = false;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    const auto now = std::chrono::steady_clock::now();
    if (Seconds(now - lastPrint) >= 1.0) {
      KvVideoStats stats{};
      kvVideoGetStats(&stats);
      PrintRates(stats, before, Seconds(now - lastPrint));
      before = stats;
      lastPrint = now;
    }
    if (o.seconds > 0 && Seconds(now - start) >= o.seconds) break;
    Sleep(5);
  }

  int status = 0;
  if (open && !o.screenshot.empty()) {
    if (WriteScreenshot(window, o.screenshot)) {
      std::printf("kv_demo: screenshot %s\n", o.screenshot.c_str());
    } else {
      std::fprintf(stderr, "kv_demo: no screenshot\n");
      status = 1;
    }
  }
  // A fresh viewer in place of this one closes its screen (the render thread is joined) before
  // the window it draws on goes.
  kvVideoGLCreate();
  if (open) DestroyWindow(window);
  kvVideoNetClient_Stop();
  return status;
}
