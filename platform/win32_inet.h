// WinINet and CryptBinaryToStringA subset, included by win32.h after the base types.
// Behaviour callers rely on, as on Windows: InternetOpenA and InternetConnectA touch no
// network; HttpSendRequestA connects, sends and waits for the reply's headers (any HTTP
// status is a successful send); InternetReadFile returns de-chunked body bytes as they
// arrive and 0 bytes at the end. Failures leave their code for GetLastError.
#pragma once

typedef LPVOID HINTERNET;
typedef WORD INTERNET_PORT;

// InternetOpenA access types.
#define INTERNET_OPEN_TYPE_PRECONFIG 0
#define INTERNET_OPEN_TYPE_DIRECT 1
#define INTERNET_OPEN_TYPE_PROXY 3

#define INTERNET_INVALID_PORT_NUMBER 0
#define INTERNET_DEFAULT_HTTP_PORT 80

#define INTERNET_SERVICE_HTTP 3

// HttpOpenRequestA flags.
#define INTERNET_FLAG_RELOAD 0x80000000
#define INTERNET_FLAG_NO_CACHE_WRITE 0x04000000
#define INTERNET_FLAG_NO_AUTO_REDIRECT 0x00200000

// InternetSetOptionA options (milliseconds, a DWORD buffer); children inherit them.
#define INTERNET_OPTION_CONNECT_TIMEOUT 2
#define INTERNET_OPTION_SEND_TIMEOUT 5
#define INTERNET_OPTION_RECEIVE_TIMEOUT 6

// Last-error codes.
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_MORE_DATA 234L
#define ERROR_INTERNET_TIMEOUT 12002L
#define ERROR_INTERNET_INTERNAL_ERROR 12004L
#define ERROR_INTERNET_INVALID_URL 12005L
#define ERROR_INTERNET_NAME_NOT_RESOLVED 12007L
#define ERROR_INTERNET_INVALID_OPTION 12009L
#define ERROR_INTERNET_INCORRECT_HANDLE_TYPE 12018L
#define ERROR_INTERNET_INCORRECT_HANDLE_STATE 12019L
#define ERROR_INTERNET_CANNOT_CONNECT 12029L
#define ERROR_INTERNET_CONNECTION_ABORTED 12030L
#define ERROR_INTERNET_CONNECTION_RESET 12031L
#define ERROR_HTTP_INVALID_SERVER_RESPONSE 12152L
#define ERROR_HTTP_REDIRECT_FAILED 12156L

// CryptBinaryToStringA formats and line-break flags.
#define CRYPT_STRING_BASE64 0x00000001
#define CRYPT_STRING_NOCRLF 0x40000000
#define CRYPT_STRING_NOCR 0x80000000

extern "C" {
PLATFORM_API DWORD WINAPI GetLastError(void);

PLATFORM_API HINTERNET WINAPI InternetOpenA(LPCSTR lpszAgent, DWORD dwAccessType, LPCSTR lpszProxy,
                                            LPCSTR lpszProxyBypass, DWORD dwFlags);
PLATFORM_API HINTERNET WINAPI InternetConnectA(HINTERNET hInternet, LPCSTR lpszServerName,
                                               INTERNET_PORT nServerPort, LPCSTR lpszUserName,
                                               LPCSTR lpszPassword, DWORD dwService, DWORD dwFlags,
                                               DWORD_PTR dwContext);
PLATFORM_API HINTERNET WINAPI HttpOpenRequestA(HINTERNET hConnect, LPCSTR lpszVerb,
                                               LPCSTR lpszObjectName, LPCSTR lpszVersion,
                                               LPCSTR lpszReferrer, LPCSTR* lplpszAcceptTypes,
                                               DWORD dwFlags, DWORD_PTR dwContext);
PLATFORM_API BOOL WINAPI HttpSendRequestA(HINTERNET hRequest, LPCSTR lpszHeaders,
                                          DWORD dwHeadersLength, LPVOID lpOptional,
                                          DWORD dwOptionalLength);
PLATFORM_API BOOL WINAPI InternetReadFile(HINTERNET hFile, LPVOID lpBuffer,
                                          DWORD dwNumberOfBytesToRead,
                                          LPDWORD lpdwNumberOfBytesRead);
PLATFORM_API BOOL WINAPI InternetSetOptionA(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer,
                                            DWORD dwBufferLength);
PLATFORM_API BOOL WINAPI InternetCloseHandle(HINTERNET hInternet);

PLATFORM_API BOOL WINAPI CryptBinaryToStringA(const BYTE* pbBinary, DWORD cbBinary, DWORD dwFlags,
                                              LPSTR pszString, DWORD* pcchString);
}
