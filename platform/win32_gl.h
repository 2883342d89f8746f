// Pixel formats and WGL contexts over GLX. Included through win32.h only.
//
// Every window the layer makes has the same GLX-capable visual (double-buffered RGBA with
// depth), so any of its pixel formats can be set on any window. Contexts are legacy
// (compatibility) contexts and may be made current on any thread.
#pragma once

PLATFORM_DECLARE_HANDLE(HGLRC);

typedef struct tagPIXELFORMATDESCRIPTOR {
  WORD nSize;
  WORD nVersion;
  DWORD dwFlags;
  BYTE iPixelType;
  BYTE cColorBits;
  BYTE cRedBits;
  BYTE cRedShift;
  BYTE cGreenBits;
  BYTE cGreenShift;
  BYTE cBlueBits;
  BYTE cBlueShift;
  BYTE cAlphaBits;
  BYTE cAlphaShift;
  BYTE cAccumBits;
  BYTE cAccumRedBits;
  BYTE cAccumGreenBits;
  BYTE cAccumBlueBits;
  BYTE cAccumAlphaBits;
  BYTE cDepthBits;
  BYTE cStencilBits;
  BYTE cAuxBuffers;
  BYTE iLayerType;
  BYTE bReserved;
  DWORD dwLayerMask;
  DWORD dwVisibleMask;
  DWORD dwDamageMask;
} PIXELFORMATDESCRIPTOR, *PPIXELFORMATDESCRIPTOR, *LPPIXELFORMATDESCRIPTOR;

#define PFD_TYPE_RGBA 0
#define PFD_TYPE_COLORINDEX 1
#define PFD_MAIN_PLANE 0

#define PFD_DOUBLEBUFFER 0x00000001
#define PFD_STEREO 0x00000002
#define PFD_DRAW_TO_WINDOW 0x00000004
#define PFD_DRAW_TO_BITMAP 0x00000008
#define PFD_SUPPORT_GDI 0x00000010
#define PFD_SUPPORT_OPENGL 0x00000020
#define PFD_DEPTH_DONTCARE 0x20000000
#define PFD_DOUBLEBUFFER_DONTCARE 0x40000000
#define PFD_STEREO_DONTCARE 0x80000000

extern "C" {
PLATFORM_API int WINAPI ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* ppfd);
PLATFORM_API BOOL WINAPI SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* ppfd);
PLATFORM_API int WINAPI DescribePixelFormat(HDC hdc, int iPixelFormat, UINT nBytes,
                                            LPPIXELFORMATDESCRIPTOR ppfd);
PLATFORM_API HGLRC WINAPI wglCreateContext(HDC hdc);
PLATFORM_API BOOL WINAPI wglMakeCurrent(HDC hdc, HGLRC hglrc);
// The calling thread's current context, or null.
PLATFORM_API HGLRC WINAPI wglGetCurrentContext(void);
PLATFORM_API BOOL WINAPI wglDeleteContext(HGLRC hglrc);
PLATFORM_API BOOL WINAPI SwapBuffers(HDC hdc);
}
