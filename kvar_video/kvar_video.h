// Exported functions of kvar_video. Each bridge export passes its arguments to the recorder SDK
// it is named after and returns the SDK's result (0 for success) unchanged; the library's own
// refusals use the KV_ERR_* values below, which no SDK returns.
#pragma once

#include <stdint.h>

#include "VideoNetClient.h"
#include "ZWP2PVNClient.h"
#include "kv_export.h"
#include "win32.h"

// A registration while no viewer exists (kvVideoGLCreate has not run).
#define KV_ERR_NO_VIEWER -100
// A live registration when every channel slot has been handed out, or a playback slot outside
// 0 to 1999.
#define KV_ERR_NO_SLOT -101
// A null pointer where the library must write or read.
#define KV_ERR_ARGUMENT -102

// Running totals of the video path, for a host's diagnostics (kvVideoGetStats).
typedef struct KvVideoStats {
  int64_t framesReceived;    // frames the SDK callbacks handed to the decoder
  int64_t packetsDropped;    // frames the decoder dropped because it fell behind
  int64_t picturesDecoded;   // pictures stored into the current viewer's slots
  int64_t picturesReplaced;  // pictures replaced before any upload took them
  int64_t picturesUploaded;  // texture uploads
  int64_t bytesUploaded;
  int64_t framesDrawn;      // wall frames drawn
  int64_t picturesShown;    // uploaded pictures that a wall frame has drawn
  int64_t slotsHandedOut;   // live registrations given a slot never used live before
  int64_t slotsReused;      // live registrations given a slot released by an earlier stream
  int64_t picturesDropped;  // pictures decoded after their slot was closed, never shown
} KvVideoStats;

#ifdef __cplusplus
extern "C" {
#endif

// Gives the process a console; non-zero when one was created, 0 when the process has one already.
KV_API int kvLogShow(void);

KV_API int kvVideoNetClient_Start(void);
KV_API int kvVideoNetClient_Stop(void);
KV_API int kvVideoNetClient_UserLogin(const VideoNetLoginInfo* info, int* huser);
// On success records the stream's device channel and quality under its key.
KV_API int kvVideoNetClient_RealStreamConnect(int64_t* hStream, int huser,
                                              const StreamConnectInfo* info);
// Gives the stream a channel slot (the next unused one while any remain, never one a playback
// stream uses, else one a closed, replaced or stopped stream left), shows it in view and
// registers the frame callback. When the SDK refuses the callback, its result is returned and
// nothing has changed: the view keeps its stream.
KV_API int kvVideoNetClient_StreamMediaCB(int64_t hStream, int huser, int view);
KV_API int kvVideoNetClient_StreamMediaControl(int64_t hStream, int command);
// Registers a playback stream's frame callback; its frames are decoded into slot. A live stream
// that the slot held is stopped and disconnected: the slot is the playback's alone.
KV_API int kvVideoNetClient_HistoryStreamCB(int64_t hStream, int huser, int slot);
KV_API int kvVideoNetClient_DeviceProbeStopV2(void);
// Searches the network for recorders for `seconds` seconds (blocking). *count receives the number
// of devices; when there are any, *list receives the library's array of their first reports,
// valid until the next probe begins.
KV_API int kvVideoNetClient_DeviceProbeStartV2(int seconds, int* count, DeviceProbeRecord** list);
// The "RecordInfo" text of the recorder's monthly recording index (HTTP GET on port 80 with Basic
// authentication), or "" when the request fails. Valid until this thread's next call.
KV_API const char* kvVideoNetClient_GetHistoryLogQuery(const char* address, const char* user,
                                                       const char* password, int year, int month);

KV_API int kvZWP2PVNClient_Start(void);
KV_API int kvZWP2PVNClient_Stop(void);
KV_API int kvZWP2PVNClient_SetAttribute(int huser, const char* attribute);
KV_API int kvZWP2PVNClient_UserLogin(const ZWP2PLoginInfo* info, int* huser);
KV_API int kvZWP2PVNClient_TransferCGICommand(int huser, const char* command, int length,
                                              const char** reply, int* reply_length);
KV_API int kvZWP2PVNClient_GetDeviceVideoQulityBlock(int huser, int channel,
                                                     ZWP2PVideoQualityBlock* block);
KV_API int kvZWP2PVNClient_SetDeviceVideoQulityBlock(int huser, int channel,
                                                     const ZWP2PVideoQualityBlock* block);
KV_API int kvZWP2PVNClient_RealStreamConnect(int64_t* hStream, int huser,
                                             const P2PConnectInfo* info);
KV_API int kvZWP2PVNClient_StreamMediaCB(int64_t hStream, int huser, int view);
KV_API int kvZWP2PVNClient_StreamMediaControl(int64_t hStream, int command);
KV_API int kvZWP2PVNClient_HistoryStreamCB(int64_t hStream, int huser, int slot);
// The device's number of video inputs from its CGI DeviceInfo reply, or -1.
KV_API int kvZWP2PVNClient_GetVideoChannel(int huser);

// The viewer. kvVideoGLCreate builds it (destroying an earlier one, whose render thread is
// joined and whose open popup menu is ended without a choice); kvVideoGLStart opens its screen
// on a window and returns before the screen has initialised. Grid, title, mode and size set
// before then are applied once it has.
KV_API void kvVideoGLCreate(void);
KV_API void kvVideoGLStart(HWND window);
KV_API void kvVideoGLEvent(int event, int x, int y, int value);
KV_API void kvVideoUpdateDelay(int milliseconds);
// Stops and disconnects the view's stream: 0, or -1 for a view without a stream. A view closed
// before returns 0 without calling the SDK again, which may have reused the stream's handle.
KV_API int kvVideoClose(int view);
// A grid of 1 to 128 views; any other is refused.
KV_API void kvVideoGLSetMonitor(int columns, int rows);
// The title shown where a view has no video: any code page 949 text, cut at a whole character
// after 256 bytes; bytes that decode to no character show as a substitute.
KV_API void kvVideoGLBGText(const char* text);
// 0 the grid, 1 the single view of channel slot 0, which fills the window whatever grid is set;
// the grid shown on the way back is the one set last.
KV_API void kvVideoMode(int mode);
KV_API void kvVideoGLResize(int width, int height);
KV_API void kvVideoGLUpdate(void);
KV_API int kvVideoGetStats(KvVideoStats* stats);

// The video window, made on a thread of its own that runs its message loop until the window is
// destroyed. kvWindowCreate puts it, shown and without frame, into the last descendant of this
// process's foreground window, whose parent then receives the window's notifications;
// kvWindowCreateMFC leaves placing and showing to the host. Both return null when no window
// came within 3 seconds.
KV_API HWND kvWindowCreate(void);
KV_API HWND kvWindowCreateMFC(void);
// ShowWindow(SW_SHOW), ShowWindow(SW_HIDE) and SetWindowPos (no activation, no z-order change)
// on any window; their results.
KV_API int kvWindowShow(HWND hwnd);
KV_API int kvWindowHide(HWND hwnd);
KV_API int kvWindowSetPosition(HWND hwnd, int x, int y, int width, int height);

#ifdef __cplusplus
}
#endif
