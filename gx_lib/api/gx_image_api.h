// Exported image functions: load an image file for a screen, fade it and draw it. A null image
// makes the three image functions do nothing.
#pragma once

#include <string>

#include "gx_export.h"

class gxGL;
class gxImage;

extern "C" {
// Render thread of screen, inside one of its callbacks. Null for a null or unregistered screen;
// a file that cannot be decoded gives an empty image, still registered, that draws nothing.
GX_API gxImage* gxImage_Load_Image(gxGL* screen, std::string path);
// Scales every alpha byte of a 32-bit image by percent / 100, percent clamped to 0..100. Only
// pixels not yet uploaded (before the first draw) change what is shown; 24-bit images are left
// as they are.
GX_API void gxImage_SetOpacity(gxImage* image, double percent);
// Render thread, inside a frame.
GX_API void gxImage_DrawImage(gxImage* image, int x, int y, int w, int h);
GX_API void gxImage_DrawImageCenter(gxImage* image, int x, int y, int w, int h);
}
