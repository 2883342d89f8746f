// The two log files in the working directory: one line per event, "YYYY-mm-dd HH:MM:SS - message".
#pragma once

#include <string>

inline constexpr const char* kExportLogFile = "vms_log.txt";
inline constexpr const char* kDecodeLogFile = "vms_decode_log.txt";

// Appends one whole line to the file (created when missing). A file that cannot be opened costs
// only this line and a message on the standard error stream.
void WriteLogFile(const std::string& path, const std::string& message);
