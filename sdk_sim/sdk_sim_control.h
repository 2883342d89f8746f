/* Test controls of the simulated recorders behind VideoNetClient and ZWP2PVNClient.
 *
 * Library `sdk_sim` holds the simulated network that both SDK libraries reach: its recorders,
 * the encoded picture loops and these controls. Tests and benchmarks use it; a host never needs
 * it, since without any control call the network holds one default recorder:
 *
 *   address "127.0.0.1", port 9000, device id "KVSIM-0001", user "admin", password "admin1234",
 *   16 channels, H.264, low quality 640 x 360, high quality 1920 x 1080, 25 frames a second.
 *
 * These values are the simulator's settings (SdkSim_DefaultRecorder gives them; the password is
 * a simulator default, not a secret); a test that wants other recorders or credentials calls
 * SdkSim_ClearRecorders and SdkSim_AddRecorder. The same recorder answers both SDKs:
 * VideoNetClient logs in by address and port, ZWP2PVNClient by device id.
 *
 * Pictures: channel c of every recorder shows the flat colour SdkSim_ChannelColor(c) over the
 * top three quarters of the picture; in the bottom quarter a white bar, one sixteenth of the
 * width, crosses from left to right once per loop (2 seconds). Each (codec, size, channel colour,
 * frame rate) is encoded once per process, on first use, and replayed; a stream's frames start
 * once its loop is ready (SdkSim_Prepare encodes ahead). A key frame, preceded by the parameter
 * sets, comes every second.
 *
 * All functions are thread-safe. Login and stream handles come from one counter shared by both
 * SDKs, so a handle is unique across them.
 */
#ifndef SDK_SIM_CONTROL_H
#define SDK_SIM_CONTROL_H

#include <stdint.h>

#if defined(_WIN32)
#if defined(SDK_SIM_BUILDING)
#define SDK_SIM_API __declspec(dllexport)
#else
#define SDK_SIM_API __declspec(dllimport)
#endif
#elif defined(SDK_SIM_BUILDING)
#define SDK_SIM_API __attribute__((visibility("default")))
#else
#define SDK_SIM_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define SDK_SIM_CODEC_H264 0
#define SDK_SIM_CODEC_H265 1

/* One simulated recorder. Texts are NUL-terminated. */
typedef struct SdkSimRecorder {
  char address[64]; /* VideoNetClient login: address and port */
  int32_t port;
  char device_id[64]; /* ZWP2PVNClient login id; probe text at offset 16 */
  char user[64];      /* credentials of both SDKs */
  char password[64];
  char name[64]; /* device name and model of probe reports and the CGI reply */
  char model[64];
  int32_t channels;              /* video inputs, 1 .. 256; device channels are 0 .. channels - 1 */
  int32_t codec;                 /* SDK_SIM_CODEC_* of every channel ... */
  uint64_t h265_channels;        /* ... except that channel c < 64 with bit c set streams H.265 */
  int32_t low_width, low_height; /* sub stream; sizes even, 16 .. 4096 */
  int32_t high_width, high_height; /* main stream */
  int32_t frame_rate;              /* 1 .. 60 */
  int32_t probe_visible;           /* non-zero: answers device probes */
  int32_t streams_per_channel;     /* 0: no limit; else streams one device channel may have */
} SdkSimRecorder;

/* What RealStreamConnect of either SDK returns for a device channel that already has
 * streams_per_channel streams connected through that SDK (disconnected ones do not count). */
#define SDK_SIM_ERR_STREAM_LIMIT (-11)

/* Kinds of bad frames for SdkSim_InjectFrames. */
#define SDK_SIM_BAD_19_BYTES 1    /* a 19-byte non-video packet */
#define SDK_SIM_BAD_TRUNCATED 2   /* the stream's next frame cut to half its length */
#define SDK_SIM_BAD_ZERO_LENGTH 3 /* length 0 (the data pointer is valid) */
#define SDK_SIM_BAD_RANDOM 4      /* 2000 random bytes */
#define SDK_SIM_BAD_OVERSIZE 5    /* 8 MiB of random bytes */

/* Fills *out with the default recorder's settings. */
SDK_SIM_API void SdkSim_DefaultRecorder(SdkSimRecorder* out);
/* Adds a recorder to the network, replacing one with the same address and port or the same
 * device id. Logins made before keep the recorder they found. Returns 0, or -2 for invalid
 * settings. */
SDK_SIM_API int SdkSim_AddRecorder(const SdkSimRecorder* recorder);
/* Removes every recorder, the default one included. */
SDK_SIM_API void SdkSim_ClearRecorders(void);
/* Stops both SDKs (as their Stop does) and restores every setting: the default recorder alone,
 * small handles, no armed failures, no poisoning, an empty call log. */
SDK_SIM_API void SdkSim_Reset(void);

/* Non-zero: stream handles handed out from now on are above 2^32; their low 32 bits stay
 * distinct and positive. The SDKs know a stream only by its full 64-bit handle, so a caller that
 * hands back a handle cut to 32 bits gets an unknown-handle error. */
SDK_SIM_API void SdkSim_SetLargeHandles(int on);
/* The next call of the named SDK function (e.g. "VideoNetClient_UserLogin") returns code and
 * does nothing else. Calls arm one failure each; they are used up in order. Returns -2 for a
 * null name or code 0. */
SDK_SIM_API int SdkSim_FailNext(const char* function, int code);
/* The next call of the named SDK function waits, before it does anything (an armed failure
 * included), until SdkSim_ReleaseHeld names it, so a test can act while a caller is inside that
 * call. SdkSim_WaitHeld returns 1 once such a call waits, 0 after timeout_ms. SdkSim_Reset lets
 * held calls go. SdkSim_HoldNext returns -2 for a null name. */
SDK_SIM_API int SdkSim_HoldNext(const char* function);
SDK_SIM_API int SdkSim_WaitHeld(const char* function, int timeout_ms);
SDK_SIM_API void SdkSim_ReleaseHeld(const char* function);
/* Queues count bad frames of a kind on a stream of either SDK; they are delivered in the stream's
 * order ahead of its next regular frame, with no key-frame flag. Returns 0, -2 for a bad kind or
 * count, -3 for an unknown stream. */
SDK_SIM_API int SdkSim_InjectFrames(int64_t stream, int kind, int count);
/* Non-zero: after every frame callback returns, its payload buffer and descriptor are
 * overwritten, so a caller that keeps either past the callback reads garbage. */
SDK_SIM_API void SdkSim_SetPoison(int on);

/* Copies the call log, one line per SDK call ("<function> <arguments> -> <result>") and per
 * control call ("control <function> <arguments>"), NUL-terminated, into buffer (at most size - 1
 * bytes) and returns the log's full length. Passwords never appear in it. */
SDK_SIM_API int SdkSim_ReadLog(char* buffer, int size);
SDK_SIM_API void SdkSim_ClearLog(void);

/* Copies the value that ZWP2PVNClient_SetAttribute last stored under name for a P2P login into
 * value (NUL-terminated, at most size - 1 bytes) and returns its full length; -3 for an unknown
 * login or name. */
SDK_SIM_API int SdkSim_P2PAttribute(int huser, const char* name, char* value, int size);

/* Handle reuse. Recorder SDKs hand the number of a disconnected stream to a later one; the
 * simulator normally never does, so a test asks for it: the next stream that either SDK connects
 * gets `handle` (a stream no longer connected, as the caller ensures). Returns 0, or -2 for a
 * handle below 1. SdkSim_Reset drops a request not yet used. */
SDK_SIM_API int SdkSim_ReuseStreamHandle(int64_t handle);

/* The colour of channel c's pictures (8-bit R, G, B). Sixteen colours: channels c and c + 16
 * look alike. */
SDK_SIM_API void SdkSim_ChannelColor(int channel, uint8_t rgb[3]);
/* Encodes the loop of (codec, size, channel colour, frame rate) now, if not cached yet, and
 * returns when it is ready: 0, or -2 for bad values, -10 when the encoder is missing or fails. */
SDK_SIM_API int SdkSim_Prepare(int codec, int width, int height, int channel, int frame_rate);
/* Frame callbacks of both SDKs completed since the process began. */
SDK_SIM_API int64_t SdkSim_FramesDelivered(void);

#ifdef __cplusplus
}
#endif

#endif
