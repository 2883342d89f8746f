// The one header through which the system reaches the operating system.
// On Windows it would include <windows.h>; here it declares the subset the system calls,
// implemented over X11/GLX/POSIX by libplatform (one library, so the whole process shares
// one window registry, one set of message queues and one console).
#pragma once

#ifdef _WIN32
#include <windows.h>
#else

#include <cstddef>
#include <cstdint>

#if defined(PLATFORM_BUILDING)
#define PLATFORM_API __attribute__((visibility("default")))
#else
#define PLATFORM_API
#endif

#define WINAPI
#define CALLBACK
#ifndef APIENTRY
#define APIENTRY
#endif

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t UINT;
typedef int INT;
typedef char CHAR;
typedef char16_t WCHAR;
typedef short SHORT;
typedef unsigned short USHORT;
typedef float FLOAT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef ULONG_PTR DWORD_PTR;
typedef ULONG_PTR SIZE_T;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef void* HANDLE;
typedef DWORD* LPDWORD;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef BOOL* LPBOOL;

// Opaque handle types, as distinct pointer types so that they cannot be mixed up.
#define PLATFORM_DECLARE_HANDLE(name) \
  struct name##__;                    \
  typedef struct name##__* name

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)

// ---- Console ---------------------------------------------------------------------------
#define STD_INPUT_HANDLE ((DWORD)-10)
#define STD_OUTPUT_HANDLE ((DWORD)-11)
#define STD_ERROR_HANDLE ((DWORD)-12)

#define FOREGROUND_BLUE 0x0001
#define FOREGROUND_GREEN 0x0002
#define FOREGROUND_RED 0x0004
#define FOREGROUND_INTENSITY 0x0008
#define BACKGROUND_BLUE 0x0010
#define BACKGROUND_GREEN 0x0020
#define BACKGROUND_RED 0x0040
#define BACKGROUND_INTENSITY 0x0080

typedef struct _COORD {
  SHORT X;
  SHORT Y;
} COORD;

typedef struct _SMALL_RECT {
  SHORT Left;
  SHORT Top;
  SHORT Right;
  SHORT Bottom;
} SMALL_RECT;

typedef struct _CONSOLE_SCREEN_BUFFER_INFO {
  COORD dwSize;
  COORD dwCursorPosition;
  WORD wAttributes;
  SMALL_RECT srWindow;
  COORD dwMaximumWindowSize;
} CONSOLE_SCREEN_BUFFER_INFO, *PCONSOLE_SCREEN_BUFFER_INFO;

extern "C" {
PLATFORM_API BOOL WINAPI AllocConsole(void);
PLATFORM_API HANDLE WINAPI GetStdHandle(DWORD nStdHandle);
PLATFORM_API BOOL WINAPI GetConsoleScreenBufferInfo(HANDLE hConsoleOutput,
                                                    PCONSOLE_SCREEN_BUFFER_INFO lpInfo);
PLATFORM_API BOOL WINAPI SetConsoleTextAttribute(HANDLE hConsoleOutput, WORD wAttributes);
PLATFORM_API BOOL WINAPI WriteConsoleA(HANDLE hConsoleOutput, const void* lpBuffer,
                                       DWORD nNumberOfCharsToWrite, LPDWORD lpNumberOfCharsWritten,
                                       LPVOID lpReserved);
}

// Windows, messages, input, painting and popup menus (the GL section uses their HDC).
#include "win32_user.h"

// Pixel formats and WGL.
#include "win32_gl.h"

// Code pages, OLE strings, files and time.
#include "win32_text.h"

// WinINet and Base64 stand-ins live in their own section.
#if __has_include("win32_inet.h")
#include "win32_inet.h"
#endif

#endif  // _WIN32
