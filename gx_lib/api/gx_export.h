// Export macro of GX_Opengl.
#pragma once

#if defined(GX_BUILDING)
#define GX_API __attribute__((visibility("default")))
#else
#define GX_API
#endif
