// The calling thread's last-error code, as GetLastError reports it (library-internal).
#pragma once

#include "win32.h"

namespace platform_detail {

void SetLastErrorCode(DWORD code);

}  // namespace platform_detail
