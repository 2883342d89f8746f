/*
 * Stands in for the VideoNetClient SDK with no recorder behind it: start, stop and the probe calls
 * return 0, login fails, and the stream calls return VNC_ERR_HANDLE. No output argument is
 * written, so a caller must go by the result code.
 */
#include "VideoNetClient.h"
extern "C" {
int VideoNetClient_Start(void) { return 0; }
int VideoNetClient_Stop(void) { return 0; }
int VideoNetClient_UserLogin(const VideoNetLoginInfo*, int*) { return VNC_ERR_LOGIN; }
int VideoNetClient_RealStreamConnect(int64_t*, int, const StreamConnectInfo*) { return VNC_ERR_HANDLE; }
int VideoNetClient_StreamMediaCB(int64_t, VideoNetFrameCallback, void*) { return VNC_ERR_HANDLE; }
int VideoNetClient_HistoryStreamCB(int64_t, VideoNetFrameCallback, void*) { return VNC_ERR_HANDLE; }
int VideoNetClient_StreamMediaControl(int64_t, int) { return VNC_ERR_HANDLE; }
int VideoNetClient_RealStreamDisconnect(int64_t) { return VNC_ERR_HANDLE; }
int VideoNetClient_DeviceProbeStartV2(const VideoNetProbeParams*, VideoNetProbeCallback) { return 0; }
int VideoNetClient_DeviceProbeStopV2(void) { return 0; }
}
