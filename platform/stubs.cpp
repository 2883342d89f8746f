// Temporary placeholders that link and fail until the real implementations land.
#include "win32.h"
#include "window_test_seam.h"

extern "C" {
// These definitions satisfy the linker with fixed results: they keep no state, write to no output
// parameter and call no callback. Most results are the zero, null or FALSE that callers read as
// failure. A name can have only one definition in a link, so a stub cannot be linked beside the
// real function of the same name.
ATOM WINAPI RegisterClassW(const WNDCLASSW*) { return 0; }
HWND WINAPI CreateWindowExW(DWORD, LPCWSTR, LPCWSTR, DWORD, int, int, int, int, HWND, HMENU, HINSTANCE, LPVOID) { return nullptr; }
BOOL WINAPI DestroyWindow(HWND) { return FALSE; }
LRESULT WINAPI DefWindowProcW(HWND, UINT, WPARAM, LPARAM) { return 0; }
HMODULE WINAPI GetModuleHandleW(LPCWSTR) { return nullptr; }
BOOL WINAPI IsWindow(HWND) { return FALSE; }
BOOL WINAPI IsWindowVisible(HWND) { return FALSE; }
HWND WINAPI GetParent(HWND) { return nullptr; }
// Null is also the normal answer for a window that had no parent, so the result alone does not
// prove failure.
HWND WINAPI SetParent(HWND, HWND) { return nullptr; }
BOOL WINAPI EnumChildWindows(HWND, WNDENUMPROC, LPARAM) { return FALSE; }
HWND WINAPI GetForegroundWindow(void) { return nullptr; }
BOOL WINAPI ShowWindow(HWND, int) { return FALSE; }
BOOL WINAPI SetWindowPos(HWND, HWND, int, int, int, int, UINT) { return FALSE; }
BOOL WINAPI GetClientRect(HWND, LPRECT) { return FALSE; }
LONG_PTR WINAPI GetWindowLongPtrW(HWND, int) { return 0; }
// Zero can equally be a genuine previous value, so callers cannot tell failure from it alone.
LONG_PTR WINAPI SetWindowLongPtrW(HWND, int, LONG_PTR) { return 0; }
HDC WINAPI GetDC(HWND) { return nullptr; }
int WINAPI ReleaseDC(HWND, HDC) { return 0; }
HDC WINAPI BeginPaint(HWND, LPPAINTSTRUCT) { return nullptr; }
BOOL WINAPI EndPaint(HWND, const PAINTSTRUCT*) { return FALSE; }
BOOL WINAPI InvalidateRect(HWND, const RECT*, BOOL) { return FALSE; }
int WINAPI FillRect(HDC, const RECT*, HBRUSH) { return 0; }
HCURSOR WINAPI LoadCursorW(HINSTANCE, LPCWSTR) { return nullptr; }
HCURSOR WINAPI SetCursor(HCURSOR) { return nullptr; }
BOOL WINAPI GetCursorPos(LPPOINT) { return FALSE; }
// -1 is the error result, distinct from the 0 that stands for WM_QUIT. A loop that tests only for
// nonzero would keep running, so callers need to test for a value above 0.
BOOL WINAPI GetMessageW(LPMSG, HWND, UINT, UINT) { return -1; }
BOOL WINAPI PeekMessageW(LPMSG, HWND, UINT, UINT, UINT) { return FALSE; }
BOOL WINAPI TranslateMessage(const MSG*) { return FALSE; }
LRESULT WINAPI DispatchMessageW(const MSG*) { return 0; }
BOOL WINAPI PostMessageW(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
LRESULT WINAPI SendMessageW(HWND, UINT, WPARAM, LPARAM) { return 0; }
// Nothing is queued, so no WM_QUIT follows.
void WINAPI PostQuitMessage(int) {}
// Zero reads as key up and toggle off.
SHORT WINAPI GetKeyState(int) { return 0; }
BOOL WINAPI TrackMouseEvent(LPTRACKMOUSEEVENT) { return FALSE; }
HMENU WINAPI CreatePopupMenu(void) { return nullptr; }
BOOL WINAPI AppendMenuW(HMENU, UINT, UINT_PTR, LPCWSTR) { return FALSE; }
BOOL WINAPI TrackPopupMenu(HMENU, UINT, int, int, int, HWND, const RECT*) { return FALSE; }
BOOL WINAPI DestroyMenu(HMENU) { return FALSE; }
int WINAPI ChoosePixelFormat(HDC, const PIXELFORMATDESCRIPTOR*) { return 0; }
BOOL WINAPI SetPixelFormat(HDC, int, const PIXELFORMATDESCRIPTOR*) { return FALSE; }
int WINAPI DescribePixelFormat(HDC, int, UINT, LPPIXELFORMATDESCRIPTOR) { return 0; }
HGLRC WINAPI wglCreateContext(HDC) { return nullptr; }
BOOL WINAPI wglMakeCurrent(HDC, HGLRC) { return FALSE; }
BOOL WINAPI wglDeleteContext(HGLRC) { return FALSE; }
BOOL WINAPI SwapBuffers(HDC) { return FALSE; }
int WINAPI MultiByteToWideChar(UINT, DWORD, LPCCH, int, LPWSTR, int) { return 0; }
int WINAPI WideCharToMultiByte(UINT, DWORD, LPCWCH, int, LPSTR, int, LPCCH, LPBOOL) { return 0; }
BSTR WINAPI SysAllocStringLen(const OLECHAR*, UINT) { return nullptr; }
void WINAPI SysFreeString(BSTR) {}
// errno keeps its earlier value, so it does not explain this null.
FILE* _wfopen(const WCHAR*, const WCHAR*) { return nullptr; }
// The clock stands still: the difference between two readings is 0, and a loop waiting for time to
// pass would not end.
DWORD WINAPI GetTickCount(void) { return 0; }
void WINAPI Sleep(DWORD) {}
}

namespace platform_test {
bool WaitForMessage(DWORD) { return false; }
bool WaitForMenuOpen(DWORD) { return false; }
// No menu can open with these stubs, so the closed state already holds. This is the one test
// helper here that reports success.
bool WaitForMenuClosed(DWORD) { return true; }
std::vector<MenuItem> OpenMenuItems() { return {}; }
bool OpenMenuRect(RECT*) { return false; }
bool OpenMenuItemRect(int, RECT*) { return false; }
bool ChooseMenuItem(UINT) { return false; }
bool CancelMenu() { return false; }
// Null and the 0 below mean no display and no X window.
void* XDisplayOfProcess() { return nullptr; }
unsigned long XWindowOf(HWND) { return 0; }
}
