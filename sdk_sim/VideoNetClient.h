/* VideoNetClient: recorder SDK (simulated here by sdk_sim; see sdk_sim_control.h).
 *
 * Every function returns an int, 0 for success, one of the VNC_ERR_* codes otherwise.
 * Order of use: VideoNetClient_Start first; per live stream RealStreamConnect,
 * StreamMediaCB, StreamMediaControl(h, 1); to close StreamMediaControl(h, 2), then
 * RealStreamDisconnect; a device probe runs from DeviceProbeStartV2 to DeviceProbeStopV2.
 *
 * Threads: frame and probe callbacks run on the SDK's own threads. The frames of one stream
 * arrive in order and never two at once. When StreamMediaControl(h, 2),
 * RealStreamDisconnect(h) or VideoNetClient_Stop returns, no callback of that stream runs or
 * starts any more (they wait for a callback in progress, unless called from inside it).
 * Likewise no probe callback runs after DeviceProbeStopV2 returns.
 */
#ifndef VIDEONETCLIENT_H
#define VIDEONETCLIENT_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(VIDEONETCLIENT_BUILDING)
#define VNC_API __declspec(dllexport)
#else
#define VNC_API __declspec(dllimport)
#endif
#elif defined(VIDEONETCLIENT_BUILDING)
#define VNC_API __attribute__((visibility("default")))
#else
#define VNC_API
#endif

#ifdef __cplusplus
#define VNC_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
extern "C" {
#else
#define VNC_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* Result codes. */
#define VNC_OK 0
#define VNC_ERR_NOT_STARTED -1 /* VideoNetClient_Start has not been called (or Stop since) */
#define VNC_ERR_ARGUMENT -2    /* null pointer, bad command or malformed block */
#define VNC_ERR_HANDLE -3      /* unknown, closed or disconnected login or stream handle */
#define VNC_ERR_LOGIN -4       /* wrong user name or password */
#define VNC_ERR_NO_DEVICE -5   /* no recorder at that address and port */
#define VNC_ERR_CHANNEL -6     /* device channel outside the recorder's channels */
#define VNC_ERR_BUSY -7        /* a probe is already running */
#define VNC_ERR_IN_CALLBACK -8 /* VideoNetClient_Stop called from one of the SDK's callbacks */

/* Bits of VideoNetFrameInfo.flags. The key-frame bit has the value FFmpeg's packets use. */
#define VNC_FRAME_FLAG_KEY 0x0001

/* Codec of VideoNetFrameInfo.codec. */
#define VNC_CODEC_H264 0
#define VNC_CODEC_H265 1

/* Stream types of StreamConnectInfo.stream_type: 1 the main (high quality) stream; every other
 * type, conventionally 4, the sub (low quality) stream. */
#define VNC_STREAM_HIGH 1
#define VNC_STREAM_LOW 4

/* Frame descriptor, valid only during the frame callback (payload included). */
typedef struct VideoNetFrameInfo {
  int32_t channel;      /*  0: device channel of the stream */
  int32_t codec;        /*  4: VNC_CODEC_H264 or VNC_CODEC_H265 */
  const uint8_t* data;  /*  8: encoded access unit, Annex B; parameter sets before key frames */
  uint32_t length;      /* 16: bytes at data */
  uint16_t width;       /* 20: picture width */
  uint16_t height;      /* 22: picture height */
  uint16_t year;        /* 24: local time of the frame: year */
  uint16_t month;       /* 26: 1..12 */
  uint16_t day_of_week; /* 28: 0 Sunday .. 6 Saturday */
  uint16_t day;         /* 30: 1..31 */
  uint16_t hour;        /* 32 */
  uint16_t minute;      /* 34 */
  uint16_t second;      /* 36 */
  uint16_t millisecond; /* 38 */
  int32_t flags;        /* 40: VNC_FRAME_FLAG_* */
  uint32_t sequence;    /* 44: frame number of the stream since its start, from 0 */
  int64_t reserved;     /* 48: 0 */
} VideoNetFrameInfo;

/* What RealStreamConnect opens. */
typedef struct StreamConnectInfo {
  int32_t channel;     /* 0: device channel, 0 .. channels - 1 */
  int32_t link_mode;   /* 4: 1 = TCP (the only mode simulated; every value is taken as 1) */
  int32_t stream_type; /* 8: VNC_STREAM_HIGH or VNC_STREAM_LOW */
} StreamConnectInfo;

/* One device report of a probe. */
typedef struct DeviceProbeRecord {
  uint32_t size;         /*   0: 1192 */
  uint32_t device_type;  /*   4: 1 recorder */
  uint16_t port;         /*   8: SDK port of the recorder */
  uint16_t channels;     /*  10: video inputs */
  uint32_t reserved0;    /*  12 */
  char device_id[128];   /*  16: NUL-terminated identifying text (the recorder's id) */
  char address[64];      /* 144: NUL-terminated IPv4 address or host name */
  char mac[32];          /* 208: "02:00:00:xx:xx:xx" */
  char model[64];        /* 240: model name */
  char name[64];         /* 304: device name */
  uint8_t reserved[824]; /* 368: zero */
} DeviceProbeRecord;

/* Probe parameter block: the discovery ports, both 5555 by convention. A port of 0 is refused. */
typedef struct VideoNetProbeParams {
  uint16_t listen_port; /* 0 */
  uint16_t reply_port;  /* 2 */
} VideoNetProbeParams;

/* Login arguments. Texts are NUL-terminated. */
typedef struct VideoNetLoginInfo {
  char address[64];  /*   0: recorder address as given to the simulator */
  int32_t port;      /*  64: recorder SDK port */
  char user[64];     /*  68 */
  char password[64]; /* 132 */
} VideoNetLoginInfo;

VNC_STATIC_ASSERT(sizeof(void*) == 8, "the SDK records are laid out for 64-bit builds");
VNC_STATIC_ASSERT(offsetof(VideoNetFrameInfo, data) == 8, "VideoNetFrameInfo.data");
VNC_STATIC_ASSERT(offsetof(VideoNetFrameInfo, length) == 16, "VideoNetFrameInfo.length");
VNC_STATIC_ASSERT(offsetof(VideoNetFrameInfo, year) == 24, "VideoNetFrameInfo.year");
VNC_STATIC_ASSERT(offsetof(VideoNetFrameInfo, millisecond) == 38, "VideoNetFrameInfo.millisecond");
VNC_STATIC_ASSERT(offsetof(VideoNetFrameInfo, flags) == 40, "VideoNetFrameInfo.flags");
VNC_STATIC_ASSERT(sizeof(VideoNetFrameInfo) == 56, "VideoNetFrameInfo size");
VNC_STATIC_ASSERT(offsetof(StreamConnectInfo, link_mode) == 4, "StreamConnectInfo.link_mode");
VNC_STATIC_ASSERT(offsetof(StreamConnectInfo, stream_type) == 8, "StreamConnectInfo.stream_type");
VNC_STATIC_ASSERT(sizeof(StreamConnectInfo) == 12, "StreamConnectInfo size");
VNC_STATIC_ASSERT(offsetof(DeviceProbeRecord, device_id) == 16, "DeviceProbeRecord.device_id");
VNC_STATIC_ASSERT(sizeof(DeviceProbeRecord) == 1192, "DeviceProbeRecord size");
VNC_STATIC_ASSERT(sizeof(VideoNetProbeParams) == 4, "VideoNetProbeParams size");
VNC_STATIC_ASSERT(offsetof(VideoNetLoginInfo, port) == 64, "VideoNetLoginInfo.port");
VNC_STATIC_ASSERT(sizeof(VideoNetLoginInfo) == 196, "VideoNetLoginInfo size");

/* Frame callback: stream handle, descriptor, the user data given at registration. Its result is
 * ignored (return 0). */
typedef int (*VideoNetFrameCallback)(int64_t stream, const VideoNetFrameInfo* frame, void* user);
/* Probe callback: one device report, valid during the call. */
typedef void (*VideoNetProbeCallback)(const DeviceProbeRecord* record);

/* Starts the SDK and its delivery threads. A second Start while started succeeds and changes
 * nothing. */
VNC_API int VideoNetClient_Start(void);
/* Ends every stream, login and probe of the SDK and joins its threads. Refused with
 * VNC_ERR_IN_CALLBACK from inside a callback of the SDK. Stop while stopped succeeds. */
VNC_API int VideoNetClient_Stop(void);
/* Logs in to the recorder at info->address:info->port with its user and password and writes a
 * new login handle (> 0, never reused) to *huser. Wrong credentials give VNC_ERR_LOGIN and leave
 * *huser as it was. */
VNC_API int VideoNetClient_UserLogin(const VideoNetLoginInfo* info, int* huser);
/* Opens a stream of the login's recorder for (info->channel, info->stream_type) and writes its
 * handle to *stream only on success (unique, never reused, never 0 or -1; above 2^32 in the
 * simulator's large-handle mode). The SDK knows a stream by all 64 bits of its handle. Nothing
 * is delivered before a callback is registered and the stream is started. */
VNC_API int VideoNetClient_RealStreamConnect(int64_t* stream, int huser,
                                             const StreamConnectInfo* info);
/* Registers the live frame callback of a stream (replacing an earlier one from its next frame).
 * A null callback is refused. */
VNC_API int VideoNetClient_StreamMediaCB(int64_t stream, VideoNetFrameCallback callback,
                                         void* user);
/* Registers the callback of a playback stream (the simulator plays back any connected stream):
 * delivery as StreamMediaCB, with frame times of a recording that began one hour before the
 * stream was started. */
VNC_API int VideoNetClient_HistoryStreamCB(int64_t stream, VideoNetFrameCallback callback,
                                           void* user);
/* command 1 starts delivery (from a key frame), 2 stops it; others give VNC_ERR_ARGUMENT. */
VNC_API int VideoNetClient_StreamMediaControl(int64_t stream, int command);
/* Stops the stream and closes its handle; later calls with it give VNC_ERR_HANDLE. */
VNC_API int VideoNetClient_RealStreamDisconnect(int64_t stream);
/* Starts a probe: about once a second, one report per recorder of the simulated network (each
 * repeated, so callers see duplicates) until DeviceProbeStopV2. */
VNC_API int VideoNetClient_DeviceProbeStartV2(const VideoNetProbeParams* params,
                                              VideoNetProbeCallback callback);
/* Ends the probe; succeeds when none runs. */
VNC_API int VideoNetClient_DeviceProbeStopV2(void);

#ifdef __cplusplus
}
#endif

#endif
