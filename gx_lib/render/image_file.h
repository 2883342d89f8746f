// Image files named by the toolkit's callers: paths are bytes in the ANSI code page, which the
// platform's file and decoder functions take as UTF-16. Any thread; no GL calls.
#pragma once

#include <cstdio>
#include <string>

#include "image_decoder.h"

// Null for a null or empty path, or one the code page cannot convert.
FILE* OpenAnsiPath(const char* path, const char16_t* mode);
// False (and *out empty) when the file cannot be read or decoded.
bool DecodeAnsiPath(const char* path, DecodedImage* out);
