// Export macro of kvar_video.
#pragma once

#if defined(_WIN32)
#if defined(KV_BUILDING)
#define KV_API __declspec(dllexport)
#else
// Without KV_BUILDING the includer is a host, which imports the functions from the DLL.
#define KV_API __declspec(dllimport)
#endif
#elif defined(KV_BUILDING)
#define KV_API __attribute__((visibility("default")))
#else
#define KV_API
#endif
