// Code pages, OLE strings, files with UTF-16 names, and time. Included through win32.h only.
//
// The ANSI code page (CP_ACP) is 949. With flags 0 the conversions never fail on bad input:
// invalid or truncated UTF-8 becomes U+FFFD, invalid or truncated code page 949 bytes become
// '?', and UTF-16 that code page 949 cannot express becomes the default character.
#pragma once

#include <cstdio>

#define CP_ACP 0
#define CP_UTF8 65001

typedef WCHAR OLECHAR;
typedef OLECHAR* BSTR;
typedef const CHAR* LPCCH;
typedef const WCHAR* LPCWCH;

extern "C" {
PLATFORM_API int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr,
                                            int cbMultiByte, LPWSTR lpWideCharStr, int cchWideChar);
PLATFORM_API int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr,
                                            int cchWideChar, LPSTR lpMultiByteStr, int cbMultiByte,
                                            LPCCH lpDefaultChar, LPBOOL lpUsedDefaultChar);

// A BSTR is preceded by its length in bytes and followed by a NUL unit.
PLATFORM_API BSTR WINAPI SysAllocStringLen(const OLECHAR* strIn, UINT ui);
PLATFORM_API void WINAPI SysFreeString(BSTR bstrString);

PLATFORM_API FILE* _wfopen(const WCHAR* filename, const WCHAR* mode);

PLATFORM_API DWORD WINAPI GetTickCount(void);
PLATFORM_API void WINAPI Sleep(DWORD dwMilliseconds);
}
