#include "last_error.h"

namespace {
thread_local DWORD t_last_error = 0;  // per thread, as on Windows
}

namespace platform_detail {

void SetLastErrorCode(DWORD code) { t_last_error = code; }

}  // namespace platform_detail

extern "C" DWORD WINAPI GetLastError(void) { return t_last_error; }
