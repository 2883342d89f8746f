// Soak and fault host of the video wall (scripts/soak runs it under a private X server).
//
//   kv_soak soak [--seconds S] [--views N] [--seed K]
//     N views (128) of one simulated recorder in the library's video window. Once a second a
//     random step: close a view, reconnect a closed one, switch a view's quality or close it
//     through its popup menu, change the grid or the mode. Every minute the viewer is replaced
//     (kvVideoGLCreate + kvVideoGLStart) and the open views are registered with it again. Every
//     ten seconds a line of RSS, threads and drops; at the end the window's pixels are read per
//     cell.
//   kv_soak faults
//     Two recorders, one per SDK; faults hit recorder A while both stream: its streams are
//     disconnected and stalled behind the library's back, sent bad frames of every kind, its
//     logins refused, its SDK stopped and started. Recorder B's views must keep moving, A's must
//     come back at the next key frame.
//   kv_soak quality [--changes N]
//     One view of a recorder that allows one stream a channel (1920 x 1080 high, 640 x 360 low)
//     fills the window; N quality changes (200), high and low in turn, through its popup menu.
//     After each the view must show its channel again from the new stream; RSS after each change
//     must stay within 64 MiB of its value after the 20th.
//
// Prints "PASS"/"FAIL" lines with figures; exits 0 only when every check passed.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "kvar_video.h"
#include "sdk_sim_control.h"
#include "soak_report.h"
#include "win32.h"
#include "window_test_seam.h"

namespace {

using soak::Check;
using soak::g_failures;
using soak::P2PLogin;
using soak::ProcStatus;
using soak::VncLogin;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kEventRButtonDown = 3;
constexpr int kEventRButtonUp = 4;
// The popup menu's items (WM_COMMAND identifiers) and the video window's view-closed message.
constexpr UINT kMenuLow = 1001;
constexpr UINT kMenuHigh = 1003;
constexpr UINT kMenuClose = 2000;
constexpr UINT kViewClosed = 2000;

double Since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void PumpFor(double seconds) {
  const auto start = Clock::now();
  while (Since(start) < seconds) {
    Pump();
    Sleep(5);
  }
}

// ---- windows ----

HWND g_host = nullptr;   // top-level window
HWND g_child = nullptr;  // the child the video window goes into
HWND g_video = nullptr;  // the library's video window

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) return 1;
  if (message == kViewClosed) return 0;  // the menu's close: the soak keeps its own books
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool OpenWindows() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = HostProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = u"kv_soak";
  RegisterClassW(&wc);
  g_host = CreateWindowExW(0, u"kv_soak", u"kv_soak", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                           nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!g_host) return false;
  g_child = CreateWindowExW(0, u"kv_soak", u"", WS_CHILD | WS_VISIBLE, 0, 0, kWidth, kHeight,
                            g_host, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!g_child) return false;
  PumpFor(0.2);
  g_video = kvWindowCreate();
  if (!g_video || GetParent(g_video) != g_child) return false;
  kvWindowSetPosition(g_video, 0, 0, kWidth, kHeight);
  return true;
}

// ---- pixels ----

struct Capture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* At(int x, int y) const {
    return &rgb[(static_cast<size_t>(y) * width + x) * 3];
  }
};

bool CaptureWindow(HWND hwnd, Capture* out) {
  const unsigned long xwin = platform_test::XWindowOf(hwnd);
  Display* dpy = XOpenDisplay(nullptr);
  if (!xwin || !dpy) {
    if (dpy) XCloseDisplay(dpy);
    return false;
  }
  XImage* image = XGetImage(dpy, xwin, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
  if (image) {
    out->width = image->width;
    out->height = image->height;
    out->rgb.resize(static_cast<size_t>(image->width) * image->height * 3);
    size_t i = 0;
    for (int y = 0; y < image->height; ++y) {
      for (int x = 0; x < image->width; ++x) {
        const unsigned long p = XGetPixel(image, x, y);  // 24-bit TrueColor of Xvfb
        out->rgb[i++] = static_cast<unsigned char>((p >> 16) & 0xff);
        out->rgb[i++] = static_cast<unsigned char>((p >> 8) & 0xff);
        out->rgb[i++] = static_cast<unsigned char>(p & 0xff);
      }
    }
    XDestroyImage(image);
  }
  XCloseDisplay(dpy);
  return image != nullptr;
}

struct Cell {
  int x, y, w, h;
};

// The wall's grid starts one pixel in and is two pixels narrower and lower than the window.
Cell CellOf(int view, int columns, int rows) {
  const int w = (kWidth - 2) / columns, h = (kHeight - 2) / rows;
  return Cell{1 + (view % columns) * w, (view / columns) * h, w, h};
}

// The share of a 6 x 6 sample of the cell's top half that has the channel's colour.
double ColourShare(const Capture& c, const Cell& cell, int channel) {
  uint8_t want[3];
  SdkSim_ChannelColor(channel, want);
  int hits = 0;
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 6; ++j) {
      const int x = cell.x + cell.w * (15 + 14 * i) / 100;
      const int y = cell.y + cell.h * (15 + 7 * j) / 100;
      const unsigned char* p = c.At(x, y);
      bool near = true;
      for (int k = 0; k < 3; ++k) near = near && std::abs(p[k] - want[k]) <= 40;
      hits += near;
    }
  }
  return hits / 36.0;
}

// Whether the moving bar's band (between 80 % and 95 % of the cell's height) differs.
bool BandMoved(const Capture& a, const Capture& b, const Cell& cell) {
  int differing = 0;
  for (int y = cell.y + cell.h * 80 / 100; y < cell.y + cell.h * 95 / 100; y += 2) {
    for (int x = cell.x + 2; x < cell.x + cell.w - 2; x += 2) {
      const unsigned char* p = a.At(x, y);
      const unsigned char* q = b.At(x, y);
      if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60) ++differing;
    }
  }
  return differing >= 4;
}

// ---- streams ----

struct View {
  bool open = false;
  int64_t stream = -1;
  bool high = false;
};

int LoginVnc(const SdkSimRecorder& rec) {
  const VideoNetLoginInfo login = VncLogin(rec);
  int huser = 0;
  return kvVideoNetClient_UserLogin(&login, &huser) == 0 ? huser : 0;
}

int LoginP2P(const SdkSimRecorder& rec) {
  const ZWP2PLoginInfo login = P2PLogin(rec);
  int huser = 0;
  return kvZWP2PVNClient_UserLogin(&login, &huser) == 0 ? huser : 0;
}

// Connects device channel `channel` into view; false with the view untouched on any refusal.
bool Connect(View* v, bool p2p, int huser, int view, int channel, bool high) {
  int64_t stream = -1;
  if (p2p) {
    P2PConnectInfo info{};
    info.channel = channel;
    info.stream_type = high ? ZWP_STREAM_HIGH : ZWP_STREAM_LOW;
    if (kvZWP2PVNClient_RealStreamConnect(&stream, huser, &info) != 0) return false;
    if (kvZWP2PVNClient_StreamMediaCB(stream, huser, view) != 0) return false;
    if (kvZWP2PVNClient_StreamMediaControl(stream, 1) != 0) return false;
  } else {
    const StreamConnectInfo info{channel, 1, high ? VNC_STREAM_HIGH : VNC_STREAM_LOW};
    if (kvVideoNetClient_RealStreamConnect(&stream, huser, &info) != 0) return false;
    if (kvVideoNetClient_StreamMediaCB(stream, huser, view) != 0) return false;
    if (kvVideoNetClient_StreamMediaControl(stream, 1) != 0) return false;
  }
  *v = View{true, stream, high};
  return true;
}

void SetWall(int columns, int rows) {
  kvVideoGLSetMonitor(columns, rows);
  kvVideoUpdateDelay(0);
  kvVideoGLBGText("NO VIDEO");
}

// Right-clicks the view's cell on a thread of its own, as the video window would forward it,
// and chooses the menu item while the menu's modal loop runs there.
bool MenuCommand(int view, int columns, int rows, UINT item) {
  const Cell cell = CellOf(view, columns, rows);
  const int x = cell.x + cell.w / 2 - 1, y = cell.y + cell.h / 2;
  std::thread clicker([=] {
    kvVideoGLEvent(kEventRButtonDown, x, y, 0);
    kvVideoGLEvent(kEventRButtonUp, x, y, 0);
  });
  const bool open = platform_test::WaitForMenuOpen(3000);
  const bool chosen = open && platform_test::ChooseMenuItem(item);
  if (open && !chosen) platform_test::CancelMenu();
  platform_test::WaitForMenuClosed(3000);
  clicker.join();
  return chosen;
}

struct Drops {
  long long decoder = 0, replaced = 0, received = 0, decoded = 0;
  long long handedOut = 0, reused = 0, pictures = 0;  // slots; pictures of closed slots
};

Drops ReadDrops() {
  KvVideoStats s{};
  kvVideoGetStats(&s);
  return Drops{s.packetsDropped, s.picturesReplaced, s.framesReceived, s.picturesDecoded,
               s.slotsHandedOut, s.slotsReused,      s.picturesDropped};
}

// Shows every view in the full grid and reads the window twice: each open view, whatever its
// slot, must show its channel's colour with the bar moving. A wall without open views fails.
void CheckViews(const char* when, const std::vector<View>& views) {
  constexpr int kColumns = 16, kRows = 8;
  kvVideoMode(0);
  kvVideoGLSetMonitor(kColumns, kRows);
  PumpFor(4);
  Capture a, b;
  const bool captured = CaptureWindow(g_video, &a);
  PumpFor(0.7);
  const bool captured2 = CaptureWindow(g_video, &b);
  Check(captured && captured2, std::string("window captured ") + when);
  if (!captured || !captured2) return;
  int moving = 0, open = 0;
  std::string missing;
  for (size_t i = 0; i < views.size(); ++i) {
    if (!views[i].open) continue;
    ++open;
    const int view = static_cast<int>(i);
    const Cell cell = CellOf(view, kColumns, kRows);
    const bool ok = ColourShare(b, cell, view) >= 0.8 && BandMoved(a, b, cell);
    moving += ok;
    if (!ok) missing += " " + std::to_string(view);
  }
  const Drops d = ReadDrops();
  std::printf("soak: %s: %d views open; slots handed out %lld, reused %lld\n", when, open,
              d.handedOut, d.reused);
  if (moving != open) {
    // What the window showed, beside the log, for whoever reads the failure.
    for (const auto& [shot, name] : {std::pair{&a, "a"}, std::pair{&b, "b"}}) {
      std::string file = std::string("soak_") + when + "_" + name + ".png";
      std::replace(file.begin(), file.end(), ' ', '_');
      stbi_write_png(file.c_str(), shot->width, shot->height, 3, shot->rgb.data(), shot->width * 3);
    }
  }
  Check(open > 0 && moving == open, std::string("open views show moving video ") + when + ": " +
                                        std::to_string(moving) + " of " + std::to_string(open) +
                                        (missing.empty() ? "" : " (not:" + missing + ")"));
}

// A viewer in the video window, VideoNetClient started and logged in to rec: the login, or 0.
int StartViewer(const SdkSimRecorder& rec) {
  kvVideoGLCreate();
  if (!OpenWindows()) {
    std::fprintf(stderr, "kv_soak: no video window (is DISPLAY set?)\n");
    return 0;
  }
  kvVideoGLStart(g_video);
  if (kvVideoNetClient_Start() != 0) return 0;
  return LoginVnc(rec);
}

// ---- soak ----

int RunSoak(double seconds, int viewCount, unsigned seed) {
  SdkSimRecorder rec;
  SdkSim_DefaultRecorder(&rec);
  rec.channels = viewCount;
  rec.h265_channels = 0xFF00FF00FF00FF00ull;  // a quarter of the channels H.265
  SdkSim_AddRecorder(&rec);
  for (int c = 0; c < 16; ++c) {
    for (int codec : {SDK_SIM_CODEC_H264, SDK_SIM_CODEC_H265}) {
      SdkSim_Prepare(codec, rec.low_width, rec.low_height, c, rec.frame_rate);
      SdkSim_Prepare(codec, rec.high_width, rec.high_height, c, rec.frame_rate);
    }
  }

  const int huser = StartViewer(rec);
  if (!huser) return 1;
  int columns = 16, rows = 8, mode = 0;
  SetWall(columns, rows);
  std::vector<View> views(viewCount);
  for (int v = 0; v < viewCount; ++v) Connect(&views[v], false, huser, v, v, false);

  std::mt19937 rng(seed);
  const auto start = Clock::now();
  double nextStep = 1, nextReplace = 60, nextReport = 0;
  long rssAtMinute = -1, peakAfterMinute = 0, peak = 0;
  // RSS in the same state each minute: 10 s after a viewer replacement, when every view has just
  // been connected again in low quality. Between replacements up to six views switch to high
  // quality, about 40 MiB each, so a peak taken anywhere measures that swing, not growth.
  double nextSteady = -1;
  std::vector<long> steady;
  long threadsAtMinute = -1;
  int steps[8] = {};
  bool checkedBeforeReplace = false;
  int replacements = 0, refusedConnects = 0, menuMisses = 0;
  const char* kStepNames[8] = {"close",      "reconnect", "menu-low", "menu-high",
                               "menu-close", "grid",      "mode",     "restore"};
  Drops atMinute{};
  std::printf("soak: %d views, %.0f s, seed %u\n", viewCount, seconds, seed);
  while (Since(start) < seconds) {
    Pump();
    const double t = Since(start);
    if (t >= nextReport) {
      const long rss = ProcStatus("VmRSS");
      peak = std::max(peak, rss);
      if (t >= 60) peakAfterMinute = std::max(peakAfterMinute, rss);
      const Drops d = ReadDrops();
      int open = 0;
      for (const View& v : views) open += v.open;
      std::printf(
          "t=%4.0fs rss=%6.1f MiB threads=%ld open=%d slots_handed_out=%lld slots_reused=%lld "
          "received=%lld decoder_drops=%lld replaced_before_upload=%lld pictures_dropped=%lld\n",
          t, rss / 1024.0, ProcStatus("Threads"), open, d.handedOut, d.reused, d.received,
          d.decoder, d.replaced, d.pictures);
      std::fflush(stdout);
      nextReport += 10;
    }
    if (nextSteady >= 0 && t >= nextSteady) {
      steady.push_back(ProcStatus("VmRSS"));
      nextSteady = -1;
    }
    if (rssAtMinute < 0 && t >= 60) {
      rssAtMinute = ProcStatus("VmRSS");
      threadsAtMinute = ProcStatus("Threads");
      atMinute = ReadDrops();
    }
    if (t >= nextReplace - 6 && !checkedBeforeReplace) {
      // The views before the first replacement.
      columns = 16;
      rows = 8;
      mode = 0;
      CheckViews("before the first viewer replacement", views);
      checkedBeforeReplace = true;
    }
    if (t >= nextReplace && t + 5 < seconds) {
      // The new viewer knows no views: close every stream of the old one, then connect again.
      for (int v = 0; v < viewCount; ++v) {
        if (views[v].open) kvVideoClose(v);
        views[v].open = false;
      }
      kvVideoGLCreate();
      kvVideoGLStart(g_video);
      // Each new viewer starts from the full grid: its pictures are converted at the size their
      // cells are drawn at (a view no frame has drawn yet, at its decoded size), so the RSS
      // samples after the replacements compare one state.
      columns = 16;
      rows = 8;
      mode = 0;
      SetWall(columns, rows);
      for (int v = 0; v < viewCount; ++v) {
        if (!Connect(&views[v], false, huser, v, v, false)) ++refusedConnects;
      }
      ++replacements;
      nextReplace += 60;
      nextSteady = Since(start) + 10;
    }
    if (t < nextStep) {
      Sleep(5);
      continue;
    }
    nextStep += 1;
    const int view = static_cast<int>(rng() % viewCount);
    View& v = views[view];
    const bool reachable = mode == 0 && view < columns * rows;
    int step = static_cast<int>(rng() % 100);
    // Mostly views come and go; now and then the wall itself changes.
    step = step < 25   ? 0
           : step < 50 ? 1
           : step < 62 ? 2
           : step < 70 ? 3
           : step < 78 ? 4
           : step < 86 ? 5
           : step < 90 ? 6
                       : 7;
    switch (step) {
      case 0:
        if (v.open && kvVideoClose(view) == 0) v.open = false;
        break;
      case 1:
        if (!v.open && !Connect(&v, false, huser, view, view, false)) ++refusedConnects;
        break;
      case 2:
      case 3: {
        int high = 0;
        for (const View& w : views) high += w.open && w.high;
        const bool toHigh = step == 3;
        if (!v.open || !reachable || v.high == toHigh || (toHigh && high >= 6)) break;
        if (MenuCommand(view, columns, rows, toHigh ? kMenuHigh : kMenuLow)) {
          PumpFor(0.3);  // the command runs on the video window's thread
          v.high = toHigh;
        } else {
          ++menuMisses;
        }
        break;
      }
      case 4:
        if (!v.open || !reachable) break;
        if (MenuCommand(view, columns, rows, kMenuClose)) {
          PumpFor(0.3);
          v.open = false;
        } else {
          ++menuMisses;
        }
        break;
      case 5: {
        static const int kGrids[][2] = {{1, 1}, {2, 2}, {4, 4}, {8, 8}, {10, 10}, {16, 8}, {12, 9}};
        const auto& g = kGrids[rng() % (sizeof(kGrids) / sizeof(kGrids[0]))];
        columns = g[0];
        rows = g[1];
        kvVideoGLSetMonitor(columns, rows);
        break;
      }
      case 6:
        // The grid stays the one set last, in the single view as well.
        mode = 1 - mode;
        kvVideoMode(mode);
        break;
      case 7:
        columns = 16;
        rows = 8;
        mode = 0;
        kvVideoMode(mode);
        kvVideoGLSetMonitor(columns, rows);
        break;
    }
    ++steps[step];
  }

  // The end: the full grid, every closed view connected again, pictures given time to come.
  for (int v = 0; v < viewCount; ++v) {
    if (!views[v].open && !Connect(&views[v], false, huser, v, v, false)) ++refusedConnects;
  }
  columns = 16;
  rows = 8;
  mode = 0;
  CheckViews("at the end", views);
  const Drops end = ReadDrops();
  const long rssEnd = ProcStatus("VmRSS");
  const long threadsEnd = ProcStatus("Threads");
  peak = std::max(peak, rssEnd);
  peakAfterMinute = std::max(peakAfterMinute, rssEnd);

  std::printf("soak: steps");
  for (int s = 0; s < 8; ++s) std::printf(" %s=%d", kStepNames[s], steps[s]);
  std::printf("; viewer replaced %d times; connects refused %d; menu misses %d\n", replacements,
              refusedConnects, menuMisses);
  std::printf(
      "soak: RSS peak %.1f MiB (VmHWM %.1f MiB), at 1 min %.1f MiB, peak after 1 min %.1f "
      "MiB, final %.1f MiB\n",
      peak / 1024.0, ProcStatus("VmHWM") / 1024.0, rssAtMinute / 1024.0, peakAfterMinute / 1024.0,
      rssEnd / 1024.0);
  std::printf("soak: threads at 1 min %ld, at the end %ld\n", threadsAtMinute, threadsEnd);
  std::printf(
      "soak: frames received %lld, decoded %lld; dropped in the decoder %lld (%lld after 1 "
      "min); replaced before upload %lld\n",
      end.received, end.decoded, end.decoder, end.decoder - atMinute.decoder, end.replaced);
  // Bound: the wall holds what it shows, in that state 128 pictures of 640 x 360 (four bytes a
  // pixel) with their decoders' frames; a slot kept after no view shows it would cost about
  // 27 MiB at 1080p, a leak of the stream side a few MiB a minute.
  constexpr long kGrowthBoundMiB = 64;
  std::printf("soak: RSS 10 s after each viewer replacement (MiB):");
  long steadyPeak = 0;
  for (long rss : steady) {
    std::printf(" %.1f", rss / 1024.0);
    steadyPeak = std::max(steadyPeak, rss);
  }
  std::printf("\n");
  if (steady.size() >= 2) {
    Check(steadyPeak <= steady.front() + kGrowthBoundMiB * 1024,
          "RSS after each viewer replacement stays within " + std::to_string(kGrowthBoundMiB) +
              " MiB of its value after the first (+" +
              std::to_string((steadyPeak - steady.front()) / 1024) + " MiB over " +
              std::to_string(steady.size()) + " samples)");
  } else {
    Check(false, "RSS sampled after at least two viewer replacements (" +
                     std::to_string(steady.size()) + ")");
  }
  Check(threadsEnd <= threadsAtMinute + 2, "threads at the end " + std::to_string(threadsEnd) +
                                               " vs at 1 min " + std::to_string(threadsAtMinute));
  std::printf("soak: slots handed out %lld, reused %lld; pictures of closed slots dropped %lld\n",
              end.handedOut, end.reused, end.pictures);

  kvVideoGLCreate();
  DestroyWindow(g_host);
  kvVideoNetClient_Stop();
  std::printf("soak: threads after the viewer and the SDK stopped %ld\n", ProcStatus("Threads"));
  return g_failures == 0 ? 0 : 1;
}

// ---- faults ----

// Recorders A and C answer VideoNetClient, B the P2P SDK; each shows eight channels in a row of
// an 8 x 3 wall. Every fault hits A.
constexpr int kFaultColumns = 8, kFaultRows = 3, kPerRecorder = 8;

struct FaultWall {
  std::vector<View> views = std::vector<View>(kFaultColumns * kFaultRows);
  int huser[3] = {};
  SdkSimRecorder rec[3];

  static bool P2P(int recorder) { return recorder == 1; }
  bool ConnectRow(int recorder) {
    bool ok = true;
    for (int i = 0; i < kPerRecorder; ++i) {
      const int view = recorder * kPerRecorder + i;
      ok = Connect(&views[view], P2P(recorder), huser[recorder], view, i, false) && ok;
    }
    return ok;
  }
  // Which views of the row show their colour with the bar moving, over `seconds` of captures.
  int Moving(int recorder, double seconds = 0.7) {
    Capture a, b;
    if (!CaptureWindow(g_video, &a)) return -1;
    PumpFor(seconds);
    if (!CaptureWindow(g_video, &b)) return -1;
    int moving = 0;
    for (int i = 0; i < kPerRecorder; ++i) {
      const int view = recorder * kPerRecorder + i;
      const Cell cell = CellOf(view, kFaultColumns, kFaultRows);
      moving += ColourShare(b, cell, i) >= 0.8 && BandMoved(a, b, cell);
    }
    return moving;
  }
  // Seconds until every view of the row moves again (polled in steps of about 0.3 s), or -1
  // after `limit` seconds.
  double RecoveryOf(int recorder, double limit) {
    const auto start = Clock::now();
    while (Since(start) < limit) {
      if (Moving(recorder, 0.25) == kPerRecorder) return Since(start);
    }
    return -1;
  }
  // B and C (the recorders the fault does not hit) keep every view moving.
  void OthersKeepMoving(const std::string& fault) {
    const int b = Moving(1), c = Moving(2);
    Check(b == kPerRecorder && c == kPerRecorder,
          fault + ": the other recorders' views keep moving (B " + std::to_string(b) + "/8, C " +
              std::to_string(c) + "/8)");
  }
  void Recovered(const std::string& fault, double limit) {
    const double t = RecoveryOf(0, limit);
    char text[64];
    std::snprintf(text, sizeof(text), "%.2f s", t);
    Check(t >= 0, fault + ": recorder A's views move again after " +
                      (t >= 0 ? std::string(text) : "more than " + std::to_string(limit) + " s"));
  }
  // Closes A's views through the library and connects them again.
  void ReconnectA() {
    for (int i = 0; i < kPerRecorder; ++i) kvVideoClose(i);
    ConnectRow(0);
  }
};

int RunFaults() {
  FaultWall w;
  SdkSim_ClearRecorders();
  for (int r = 0; r < 3; ++r) {
    SdkSim_DefaultRecorder(&w.rec[r]);
    std::snprintf(w.rec[r].address, sizeof(w.rec[r].address), "127.0.0.%d", r + 1);
    w.rec[r].port = 9000 + r;
    std::snprintf(w.rec[r].device_id, sizeof(w.rec[r].device_id), "KVSIM-000%d", r + 1);
    w.rec[r].channels = kPerRecorder;
    w.rec[r].h265_channels = 0xAA;  // odd channels H.265
    SdkSim_AddRecorder(&w.rec[r]);
  }
  kvVideoGLCreate();
  if (!OpenWindows()) return 1;
  kvVideoGLStart(g_video);
  if (kvVideoNetClient_Start() != 0 || kvZWP2PVNClient_Start() != 0) return 1;
  for (int r = 0; r < 3; ++r) {
    w.huser[r] = FaultWall::P2P(r) ? LoginP2P(w.rec[r]) : LoginVnc(w.rec[r]);
  }
  SetWall(kFaultColumns, kFaultRows);
  bool connected = w.huser[0] && w.huser[1] && w.huser[2];
  for (int r = 0; r < 3 && connected; ++r) connected = w.ConnectRow(r);
  Check(connected, "faults: three recorders logged in, 24 views connected");
  if (!connected) return 1;
  Check(w.RecoveryOf(0, 10) >= 0 && w.RecoveryOf(1, 10) >= 0 && w.RecoveryOf(2, 10) >= 0,
        "faults: every view moves before the faults");
  const long threadsBefore = ProcStatus("Threads");

  // Bad frames of every kind on each of A's streams, ahead of their next regular frames.
  static const struct {
    int kind;
    const char* name;
  } kBad[] = {{SDK_SIM_BAD_19_BYTES, "19-byte packets"},
              {SDK_SIM_BAD_TRUNCATED, "truncated frames"},
              {SDK_SIM_BAD_ZERO_LENGTH, "zero-length frames"},
              {SDK_SIM_BAD_RANDOM, "random bytes"},
              {SDK_SIM_BAD_OVERSIZE, "8 MiB frames"}};
  for (const auto& bad : kBad) {
    int injected = 0;
    for (int i = 0; i < kPerRecorder; ++i) {
      injected += SdkSim_InjectFrames(w.views[i].stream, bad.kind, 5) == 0;
    }
    const std::string fault = std::string("bad frames (") + bad.name + ")";
    Check(injected == kPerRecorder,
          fault + ": injected on " + std::to_string(injected) + " streams");
    w.Recovered(fault, 3);  // from the injection
    w.OthersKeepMoving(fault);
  }

  // A stall: A's streams deliver nothing for three seconds, then go on (behind the library).
  for (int i = 0; i < kPerRecorder; ++i) VideoNetClient_StreamMediaControl(w.views[i].stream, 2);
  PumpFor(1);
  const int stalledMoving = w.Moving(0);
  Check(stalledMoving == 0,
        "stall: A's views stand still (" + std::to_string(stalledMoving) + " moving), no crash");
  w.OthersKeepMoving("stall");
  PumpFor(2);
  for (int i = 0; i < kPerRecorder; ++i) VideoNetClient_StreamMediaControl(w.views[i].stream, 1);
  w.Recovered("stall", 3);

  // A disconnect: the recorder drops A's streams; the host closes the views and connects again.
  for (int i = 0; i < kPerRecorder; ++i) VideoNetClient_RealStreamDisconnect(w.views[i].stream);
  PumpFor(1);
  w.OthersKeepMoving("disconnect");
  int closed = 0;
  for (int i = 0; i < kPerRecorder; ++i) closed += kvVideoClose(i) == 0;
  std::printf("faults: disconnect: kvVideoClose of the dropped streams returned 0 for %d of 8\n",
              closed);
  Check(w.ConnectRow(0), "disconnect: A's views connect again");
  w.Recovered("disconnect", 5);

  // Refused logins: A refuses three logins, then takes the fourth.
  int refused = 0;
  for (int i = 0; i < 3; ++i) {
    SdkSim_FailNext("VideoNetClient_UserLogin", VNC_ERR_LOGIN);
    refused += LoginVnc(w.rec[0]) == 0;
  }
  const int again = LoginVnc(w.rec[0]);
  Check(refused == 3 && again != 0, "refused logins: " + std::to_string(refused) +
                                        " of 3 refused, the next one " +
                                        (again ? "taken" : "refused"));
  w.OthersKeepMoving("refused logins");
  const int stillA = w.Moving(0);
  Check(stillA == kPerRecorder,
        "refused logins: A's open views keep moving (" + std::to_string(stillA) + "/8)");

  // The VideoNetClient SDK stopped and started under live streams of A and C; B (P2P) goes on.
  kvVideoNetClient_Stop();
  PumpFor(1);
  const int b = w.Moving(1);
  Check(b == kPerRecorder,
        "SDK stop: the other SDK's recorder B keeps moving (" + std::to_string(b) + "/8)");
  const bool started = kvVideoNetClient_Start() == 0;
  w.huser[0] = LoginVnc(w.rec[0]);
  w.huser[2] = LoginVnc(w.rec[2]);
  for (int i = 0; i < kPerRecorder; ++i) {
    kvVideoClose(i);
    kvVideoClose(2 * kPerRecorder + i);
  }
  const bool back = started && w.huser[0] && w.huser[2] && w.ConnectRow(0) && w.ConnectRow(2);
  Check(back, "SDK start: logged in again, A's and C's views connected again");
  w.Recovered("SDK stop and start", 5);
  const double c = w.RecoveryOf(2, 5);
  Check(c >= 0, "SDK stop and start: C's views move again");

  const long threadsAfter = ProcStatus("Threads");
  std::printf("faults: threads before the faults %ld, after %ld\n", threadsBefore, threadsAfter);
  Check(threadsAfter <= threadsBefore + 2, "faults: no threads left behind");
  kvVideoGLCreate();
  DestroyWindow(g_host);
  kvVideoNetClient_Stop();
  kvZWP2PVNClient_Stop();
  return g_failures == 0 ? 0 : 1;
}

// ---- quality changes ----

// Registrations of live streams so far; each quality change makes one.
long long Registrations() {
  const Drops d = ReadDrops();
  return d.handedOut + d.reused;
}

// Whether the SDK calls since the log was cleared include a connect of stream type `type` that
// succeeded ("... type=1 -> 0 stream=7").
bool ConnectedAs(int type) {
  std::string log(static_cast<size_t>(SdkSim_ReadLog(nullptr, 0)) + 1, '\0');
  SdkSim_ReadLog(log.data(), static_cast<int>(log.size()));
  return log.find(" type=" + std::to_string(type) + " -> 0 ") != std::string::npos;
}

// Seconds from `start` until the single view shows `channel` from a stream connected in `type`
// and registered after `before` registrations: in captures about 20 ms apart, its colour, with
// the bar moved twice from where it stood; the time is that of the first move. Until the new
// stream's first picture the view keeps the old stream's last one, frozen, so a moving bar is
// the new stream's. (The window flashes white for a moment as the menu closes; a capture without
// the colour starts the count again.) -1 after `limit` seconds.
double ShownAgain(Clock::time_point start, long long before, int type, int channel, double limit) {
  const Cell cell = CellOf(0, 1, 1);
  bool registered = false;
  Capture from, now;  // from: the last capture that showed the colour where the bar stood
  bool haveFrom = false;
  int moves = 0;
  double firstMove = -1;
  while (Since(start) < limit) {
    Pump();
    registered = registered || (Registrations() > before && ConnectedAs(type));
    if (!registered) {
      Sleep(5);
      continue;
    }
    if (!CaptureWindow(g_video, &now)) return -1;
    if (ColourShare(now, cell, channel) < 0.8) {
      haveFrom = false;
      moves = 0;
    } else if (!haveFrom || BandMoved(from, now, cell)) {
      if (haveFrom && ++moves == 1) firstMove = Since(start);
      if (moves == 2) return firstMove;
      std::swap(from, now);
      haveFrom = true;
    }
    PumpFor(0.02);
  }
  return -1;
}

std::string Fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.*f", decimals, value);
  return text;
}

std::string MiB(long kib) { return Fixed(kib / 1024.0, 1); }

// One view of a recorder that allows one stream a channel fills the window; its quality is
// changed `changes` times, high and low in turn, through its popup menu.
int RunQuality(int changes) {
  constexpr int kChannel = 0;
  constexpr int kBaseChange = 20;  // RSS after this change is the base
  constexpr long kBoundMiB = 64;
  constexpr double kLimit = 10;  // seconds a change may take to show the channel again
  SdkSimRecorder rec;
  SdkSim_DefaultRecorder(&rec);
  rec.streams_per_channel = 1;  // each change stops the old stream before the new one connects
  rec.high_width = 1920;
  rec.high_height = 1080;
  rec.low_width = 640;
  rec.low_height = 360;
  SdkSim_AddRecorder(&rec);
  SdkSim_Prepare(SDK_SIM_CODEC_H264, rec.low_width, rec.low_height, kChannel, rec.frame_rate);
  SdkSim_Prepare(SDK_SIM_CODEC_H264, rec.high_width, rec.high_height, kChannel, rec.frame_rate);

  const int huser = StartViewer(rec);
  if (!huser) return 1;
  SetWall(1, 1);
  View view;
  const auto connectStart = Clock::now();
  const bool connected = Connect(&view, false, huser, 0, kChannel, false);
  const double first =
      connected ? ShownAgain(connectStart, 0, VNC_STREAM_LOW, kChannel, kLimit) : -1;
  Check(first >= 0, "quality: the view shows its channel in low quality before the changes (" +
                        Fixed(first, 2) + " s)");
  if (first < 0) return 1;

  std::printf("quality: %d changes, high %dx%d and low %dx%d, one stream a channel\n", changes,
              rec.high_width, rec.high_height, rec.low_width, rec.low_height);
  std::vector<double> took;
  std::vector<long> rss;  // after each change
  std::string missing;
  int menuMisses = 0;
  for (int i = 1; i <= changes; ++i) {
    const bool high = i % 2 == 1;
    const long long before = Registrations();
    SdkSim_ClearLog();
    const auto start = Clock::now();
    const bool chosen = MenuCommand(0, 1, 1, high ? kMenuHigh : kMenuLow);
    menuMisses += !chosen;
    const double t = chosen ? ShownAgain(start, before, high ? VNC_STREAM_HIGH : VNC_STREAM_LOW,
                                         kChannel, kLimit)
                            : -1;
    if (t >= 0) {
      took.push_back(t);
    } else {
      missing += " " + std::to_string(i);
    }
    rss.push_back(ProcStatus("VmRSS"));
    if (i % 20 == 0) {
      std::printf("quality: change %3d (%s) rss=%s MiB threads=%ld took %.2f s\n", i,
                  high ? "high" : "low", MiB(rss.back()).c_str(), ProcStatus("Threads"), t);
    }
  }

  std::vector<double> sorted = took;
  std::sort(sorted.begin(), sorted.end());
  const std::string times =
      sorted.empty()
          ? ""
          : ", from the right-click to the first capture showing it: median " +
                Fixed(sorted[sorted.size() / 2], 2) + " s, max " + Fixed(sorted.back(), 2) + " s";
  Check(changes > 0 && static_cast<int>(took.size()) == changes,
        "quality: every change shows the channel again: " + std::to_string(took.size()) + " of " +
            std::to_string(changes) + times + (missing.empty() ? "" : " (not:" + missing + ")") +
            (menuMisses ? ", menu misses " + std::to_string(menuMisses) : ""));
  if (changes > kBaseChange) {
    const long base = rss[kBaseChange - 1];
    const long peak = *std::max_element(rss.begin() + kBaseChange - 1, rss.end());
    Check(peak <= base + kBoundMiB * 1024,
          "quality: RSS within " + std::to_string(kBoundMiB) +
              " MiB of its value after the first " + std::to_string(kBaseChange) +
              " changes: base " + MiB(base) + " MiB, max " + MiB(peak) + " MiB, final " +
              MiB(rss.back()) + " MiB (swing +" + MiB(peak - base) + " MiB over " +
              std::to_string(rss.size() - kBaseChange + 1) + " samples)");
  } else {
    Check(false, "quality: RSS sampled after more than " + std::to_string(kBaseChange) +
                     " changes (" + std::to_string(rss.size()) + ")");
  }
  const Drops d = ReadDrops();
  std::printf(
      "quality: VmHWM %s MiB; slots handed out %lld, reused %lld; pictures of closed slots "
      "dropped %lld\n",
      MiB(ProcStatus("VmHWM")).c_str(), d.handedOut, d.reused, d.pictures);

  kvVideoClose(0);
  kvVideoGLCreate();
  DestroyWindow(g_host);
  kvVideoNetClient_Stop();
  return g_failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);  // whole lines between the library's console lines
  const std::string what = argc > 1 ? argv[1] : "";
  double seconds = 600;
  int views = 128;
  unsigned seed = 1;
  int changes = 200;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--seconds") seconds = std::atof(argv[i + 1]);
    if (arg == "--views") views = std::atoi(argv[i + 1]);
    if (arg == "--seed") seed = static_cast<unsigned>(std::atol(argv[i + 1]));
    if (arg == "--changes") changes = std::atoi(argv[i + 1]);
  }
  if (what == "soak" && seconds > 0 && views >= 1 && views <= 128) {
    return RunSoak(seconds, views, seed);
  }
  if (what == "faults") return RunFaults();
  if (what == "quality") return RunQuality(changes);
  std::fprintf(stderr,
               "usage: kv_soak soak [--seconds S] [--views 1..128] [--seed K] | kv_soak faults | "
               "kv_soak quality [--changes N]\n");
  return 2;
}
