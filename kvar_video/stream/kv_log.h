// Console wrappers of kvar_video over the shared logging header: LogPrint (red), LogPrintOk
// (green), LogPrintRaw (uncoloured), plus the string form of LogPrint, whose characters fill the
// format's "%s".
#pragma once

#include <string>

#include "gx_log.h"

inline void LogPrint(const std::string& format, const std::string& text) {
  LogConsole(StringFormat(format, text.c_str()).c_str(), FOREGROUND_RED);
}

// A traced line in blue, as the bridge exports print their steps.
template <typename... Args>
void LogTrace(const std::string& format, Args... args) {
  LogConsole(StringFormat(format, args...).c_str(), FOREGROUND_BLUE);
}
