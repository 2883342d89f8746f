#include "kvar_video.h"
#include "win32.h"

int kvLogShow(void) { return AllocConsole(); }
