// Console result lines of the bridge exports.
#pragma once

#include <string>

// Prints red "Error, <name> : <result>" for a non-zero result, else green "Sucess, <name> : 0",
// and returns the result.
int PrintResultLine(const std::string& name, int result);

// printf-style result line on the C standard streams: failures to stderr, success to stdout.
void PrintStdResultLine(const char* name, int result);

// Device channel or login handle in a log-file line: printed as an unsigned 32-bit number.
std::string U32Text(int value);
