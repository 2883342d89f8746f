/*
 * Stands in for the ZWP2PVNClient SDK with no device behind it: start and stop return 0, login
 * fails, and the calls that take a login or stream handle return ZWP_ERR_HANDLE. Output pointers
 * such as the reply, the quality block and the new stream's handle are left as the caller set
 * them.
 */
#include "ZWP2PVNClient.h"
extern "C" {
int ZWP2PVNClient_Start(const ZWP2PStartParams*) { return 0; }
int ZWP2PVNClient_Stop(void) { return 0; }
int ZWP2PVNClient_SetAttribute(int, const char*) { return ZWP_ERR_HANDLE; }
int ZWP2PVNClient_UserLogin(const ZWP2PLoginInfo*, int*) { return ZWP_ERR_LOGIN; }
int ZWP2PVNClient_TransferCGICommand(int, const char*, int, const char**, int*) { return ZWP_ERR_HANDLE; }
int ZWP2PVNClient_GetDeviceVideoQulityBlock(int, int, ZWP2PVideoQualityBlock*) { return ZWP_ERR_HANDLE; }
int ZWP2PVNClient_SetDeviceVideoQulityBlock(int, int, const ZWP2PVideoQualityBlock*) { return ZWP_ERR_HANDLE; }
int ZWP2PVNClient_RealStreamConnect(int64_t*, int, const P2PConnectInfo*) { return ZWP_ERR_HANDLE; }
int ZWP2PVNClient_StreamMediaCB(int64_t, P2PFrameCallback, void*) { return ZWP_ERR_HANDLE; }
int ZWP2PVNClient_HistoryStreamCB(int64_t, P2PFrameCallback, void*) { return ZWP_ERR_HANDLE; }
int ZWP2PVNClient_StreamMediaControl(int64_t, int) { return ZWP_ERR_HANDLE; }
int ZWP2PVNClient_RealStreamDisconnect(int64_t) { return ZWP_ERR_HANDLE; }
}
