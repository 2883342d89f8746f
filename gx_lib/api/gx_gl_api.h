// Exported screen functions: create, configure, start, drive and delete a GL screen. Every
// function given a null screen does nothing and returns its default.
#pragma once

#include <functional>

#include "gx_export.h"
#include "gx_key_event.h"
#include "gx_types.h"
#include "win32.h"

class gxGL;
class Widget;
using gxUi = Widget;

extern "C" {
GX_API gxGL* gxGL_NewInstance();
// Closes and unregisters *handle's screen, then sets *handle to null. Refused on the screen's own
// render thread, where it only stops the frame loop.
GX_API void gxGL_Delete(gxGL** handle);
GX_API void gxGL_SetGrahpicsDevice(gxGL* screen, HWND window);
GX_API void gxGL_Start(gxGL* screen, bool glew);
GX_API void gxGL_SetCallBack_GlInit(gxGL* screen, const std::function<void()>* callback);
GX_API void gxGL_SetCallBack_GlUpdate(gxGL* screen, const std::function<void()>* callback);
GX_API void gxGL_SetCallBack_GlDraw(gxGL* screen, const std::function<void()>* callback);
GX_API void gxGL_SetScale(gxGL* screen, float width, float height, int mode);
GX_API double gxGL_GetScaleX(gxGL* screen, float width, float height);
GX_API double gxGL_GetScaleY(gxGL* screen, float width, float height);
GX_API void gxGL_GlResize(gxGL* screen, int width, int height);
GX_API void gxGL_GlUpdate(gxGL* screen, int ms);
GX_API void gxGL_GlKeyEvent(gxGL* screen, KeyEvent event, int x, int y, int delta);
GX_API Size2D gxGL_GetWindowSize(gxGL* screen);
GX_API HWND gxGL_GetHWND(gxGL* screen);
GX_API gxUi* gxGL_GetParent(gxGL* screen);
GX_API void gxGL_LogShow(gxGL* screen);
GX_API void gxGL_LogShow_MemoryManager();
}
