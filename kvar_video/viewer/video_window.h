// The library's own video window: one thread per create call runs the window's message loop and
// VideoWndProc, which hands mouse, keyboard, size and paint messages to the viewer in
// g_render_main, runs the popup menu's commands and posts notifications to the host window.
//
// Threads and locks: the window procedure runs on its window's thread and holds no lock of its
// own; the viewer takes the screen's UI lock inside each call it receives. host_child_hwnd is
// written by kvWindowCreate on host threads and read by every window's procedure. The window
// threads are kept in g_video_windows, which unloading ends (CloseVideoWindows).
#pragma once

#include <atomic>
#include <chrono>

#include "win32.h"

// The host's window that kvWindowCreate last put a video window into; its parent is the host
// window that receives the notifications. Null until a search succeeds; never cleared.
extern std::atomic<HWND> host_child_hwnd;

// Notification posted to the host window on every left-button release in a video window: the
// release's wParam and lParam.
inline constexpr UINT MSG_VIEW_CLICKED = 5000;

// GetParent(host_child_hwnd), looked up afresh for every post; null when there is none.
HWND HostWindow();

LRESULT CALLBACK VideoWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Starts a window thread (the MFC flavour prints the handle it made) and waits up to `wait` for
// its window; null after the wait, and when no thread could be started. A window that comes
// after the creator has given up is destroyed by its own thread, which then ends.
HWND CreateVideoWindowWithin(std::chrono::milliseconds wait, bool mfc);

// At unload, before any other global goes: destroys every video window on its own thread, joins
// the threads and unregisters the window class. The host's windows stay, also those it put
// inside a video window (they move to its parent).
void CloseVideoWindows();
