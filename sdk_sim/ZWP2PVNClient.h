/* ZWP2PVNClient: P2P recorder SDK (simulated here by sdk_sim; see sdk_sim_control.h).
 *
 * Every function returns an int, 0 for success, one of the ZWP_ERR_* codes otherwise.
 * Order of use: ZWP2PVNClient_Start first; per live stream RealStreamConnect, StreamMediaCB,
 * StreamMediaControl(h, 1); to close StreamMediaControl(h, 2), then RealStreamDisconnect.
 *
 * Threads: frame callbacks run on the SDK's own threads; the frames of one stream arrive in
 * order and never two at once. When StreamMediaControl(h, 2), RealStreamDisconnect(h) or
 * ZWP2PVNClient_Stop returns, no callback of that stream runs or starts any more (they wait for
 * a callback in progress, unless called from inside it).
 */
#ifndef ZWP2PVNCLIENT_H
#define ZWP2PVNCLIENT_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(ZWP2PVNCLIENT_BUILDING)
#define ZWP_API __declspec(dllexport)
#else
#define ZWP_API __declspec(dllimport)
#endif
#elif defined(ZWP2PVNCLIENT_BUILDING)
#define ZWP_API __attribute__((visibility("default")))
#else
#define ZWP_API
#endif

#ifdef __cplusplus
#define ZWP_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
extern "C" {
#else
#define ZWP_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* Result codes. */
#define ZWP_OK 0
#define ZWP_ERR_NOT_STARTED -1 /* ZWP2PVNClient_Start has not been called (or Stop since) */
#define ZWP_ERR_ARGUMENT -2    /* null pointer, bad command or malformed block */
#define ZWP_ERR_HANDLE -3      /* unknown, closed or disconnected login or stream handle */
#define ZWP_ERR_LOGIN -4       /* wrong user name or password */
#define ZWP_ERR_NO_DEVICE -5   /* no recorder with that device id */
#define ZWP_ERR_CHANNEL -6     /* device channel outside the recorder's channels */
#define ZWP_ERR_UNSUPPORTED -9 /* CGI command the device does not know */
#define ZWP_ERR_IN_CALLBACK -8 /* ZWP2PVNClient_Stop called from one of the SDK's callbacks */

/* Bits of P2PFrameInfo.flags. The key-frame bit has the value FFmpeg's packets use. */
#define ZWP_FRAME_FLAG_KEY 0x0001

#define ZWP_CODEC_H264 0
#define ZWP_CODEC_H265 1

/* Stream types of P2PConnectInfo.stream_type: 6 the main (high quality) stream; every other
 * type, conventionally 4, the sub (low quality) stream. */
#define ZWP_STREAM_HIGH 6
#define ZWP_STREAM_LOW 4

/* Frame descriptor, valid only during the frame callback (payload included). */
typedef struct P2PFrameInfo {
  int32_t flags;       /*  0: ZWP_FRAME_FLAG_* */
  int32_t channel;     /*  4: device channel of the stream */
  int32_t codec;       /*  8: ZWP_CODEC_H264 or ZWP_CODEC_H265 */
  uint16_t width;      /* 12 */
  uint16_t height;     /* 14 */
  uint32_t sequence;   /* 16: frame number of the stream since its start, from 0 */
  uint32_t timestamp;  /* 20: milliseconds of stream time (frame number x frame period) */
  uint32_t frame_rate; /* 24: frames a second */
  uint32_t reserved0;  /* 28: 0 */
  const uint8_t* data; /* 32: encoded access unit, Annex B; parameter sets before key frames */
  uint32_t length;     /* 40: bytes at data */
  uint32_t reserved1;  /* 44: 0 */
} P2PFrameInfo;

/* What RealStreamConnect opens; the caller zeroes it. */
typedef struct P2PConnectInfo {
  int32_t channel;       /* 0: device channel, 0 .. channels - 1 */
  int32_t stream_type;   /* 4: ZWP_STREAM_HIGH or ZWP_STREAM_LOW */
  uint8_t reserved[264]; /* 8: ignored */
} P2PConnectInfo;

/* Start block; all zero selects the defaults. */
typedef struct ZWP2PStartParams {
  int32_t version;       /* 0: 0 */
  uint8_t reserved[508]; /* 4: ignored */
} ZWP2PStartParams;

/* Login arguments. Texts are NUL-terminated. */
typedef struct ZWP2PLoginInfo {
  char device_id[64]; /*   0: the recorder's id (the text its probe report carries) */
  char user[64];      /*  64 */
  char password[64];  /* 128 */
} ZWP2PLoginInfo;

/* Video quality of one stream of one channel, as Get/SetDeviceVideoQulityBlock pass it. */
typedef struct ZWP2PVideoQualityBlock {
  int32_t channel;       /*  0: device channel */
  int32_t stream_type;   /*  4: ZWP_STREAM_HIGH or ZWP_STREAM_LOW */
  int32_t codec;         /*  8: ZWP_CODEC_* */
  int32_t width;         /* 12 */
  int32_t height;        /* 16 */
  int32_t frame_rate;    /* 20 */
  int32_t bit_rate_kbps; /* 24 */
  int32_t gop;           /* 28: frames from one key frame to the next */
  int32_t reserved[8];   /* 32 */
} ZWP2PVideoQualityBlock;

ZWP_STATIC_ASSERT(sizeof(void*) == 8, "the SDK records are laid out for 64-bit builds");
ZWP_STATIC_ASSERT(offsetof(P2PFrameInfo, flags) == 0, "P2PFrameInfo.flags");
ZWP_STATIC_ASSERT(offsetof(P2PFrameInfo, timestamp) == 20, "P2PFrameInfo.timestamp");
ZWP_STATIC_ASSERT(offsetof(P2PFrameInfo, data) == 32, "P2PFrameInfo.data");
ZWP_STATIC_ASSERT(offsetof(P2PFrameInfo, length) == 40, "P2PFrameInfo.length");
ZWP_STATIC_ASSERT(sizeof(P2PFrameInfo) == 48, "P2PFrameInfo size");
ZWP_STATIC_ASSERT(offsetof(P2PConnectInfo, stream_type) == 4, "P2PConnectInfo.stream_type");
ZWP_STATIC_ASSERT(sizeof(P2PConnectInfo) == 272, "P2PConnectInfo size");
ZWP_STATIC_ASSERT(sizeof(ZWP2PStartParams) == 512, "ZWP2PStartParams size");
ZWP_STATIC_ASSERT(sizeof(ZWP2PLoginInfo) == 192, "ZWP2PLoginInfo size");
ZWP_STATIC_ASSERT(sizeof(ZWP2PVideoQualityBlock) == 64, "ZWP2PVideoQualityBlock size");

/* Frame callback: stream handle, descriptor, the user data given at registration. Its result is
 * ignored (return 0). */
typedef int (*P2PFrameCallback)(int64_t stream, const P2PFrameInfo* frame, void* user);

/* Starts the SDK with the 512-byte start block (null is refused). A second Start while started
 * succeeds and changes nothing. */
ZWP_API int ZWP2PVNClient_Start(const ZWP2PStartParams* params);
/* Ends every stream and login of the SDK and joins its threads. Refused with ZWP_ERR_IN_CALLBACK
 * from inside a callback of the SDK. Stop while stopped succeeds. */
ZWP_API int ZWP2PVNClient_Stop(void);
/* Stores an attribute of a login: "name=value" (NUL-terminated; name non-empty, no '='). A later
 * value of the same name replaces the earlier one. */
ZWP_API int ZWP2PVNClient_SetAttribute(int huser, const char* attribute);
/* Logs in to the recorder with info->device_id and writes a new login handle (> 0, never reused)
 * to *huser. Wrong credentials give ZWP_ERR_LOGIN and leave *huser as it was. */
ZWP_API int ZWP2PVNClient_UserLogin(const ZWP2PLoginInfo* info, int* huser);
/* Sends a CGI command (length bytes, need not be NUL-terminated) to the login's device. On 0,
 * *reply is the SDK's NUL-terminated reply and *reply_length its length; the text stays valid
 * until the next command on that login handle, or the SDK's Stop. Known command:
 * "GET /System/DeviceInfo", answered with an XML text holding, among others,
 * <VideoInputChannels>N</VideoInputChannels>. Another command gives ZWP_ERR_UNSUPPORTED, with
 * *reply null and *reply_length 0. */
ZWP_API int ZWP2PVNClient_TransferCGICommand(int huser, const char* command, int length,
                                             const char** reply, int* reply_length);
/* Reads the login's quality block of (channel, block->stream_type): the last one set, or the
 * recorder's own settings. */
ZWP_API int ZWP2PVNClient_GetDeviceVideoQulityBlock(int huser, int channel,
                                                    ZWP2PVideoQualityBlock* block);
/* Stores a quality block for (channel, block->stream_type) of the login; it is what Get returns
 * from then on. Streams keep the recorder's own pictures. Non-positive sizes or rate are refused.
 */
ZWP_API int ZWP2PVNClient_SetDeviceVideoQulityBlock(int huser, int channel,
                                                    const ZWP2PVideoQualityBlock* block);
/* Opens a stream of the login's recorder for (info->channel, info->stream_type) and writes its
 * handle to *stream only on success (unique, never reused, never 0 or -1; above 2^32 in the
 * simulator's large-handle mode). The SDK knows a stream by all 64 bits of its handle. */
ZWP_API int ZWP2PVNClient_RealStreamConnect(int64_t* stream, int huser, const P2PConnectInfo* info);
/* Registers the live frame callback of a stream (replacing an earlier one from its next frame).
 * A null callback is refused. */
ZWP_API int ZWP2PVNClient_StreamMediaCB(int64_t stream, P2PFrameCallback callback, void* user);
/* Registers the callback of a playback stream (the simulator plays back any connected stream);
 * delivered as a live one. */
ZWP_API int ZWP2PVNClient_HistoryStreamCB(int64_t stream, P2PFrameCallback callback, void* user);
/* command 1 starts delivery (from a key frame), 2 stops it; others give ZWP_ERR_ARGUMENT. */
ZWP_API int ZWP2PVNClient_StreamMediaControl(int64_t stream, int command);
/* Stops the stream and closes its handle; later calls with it give ZWP_ERR_HANDLE. */
ZWP_API int ZWP2PVNClient_RealStreamDisconnect(int64_t stream);

#ifdef __cplusplus
}
#endif

#endif
