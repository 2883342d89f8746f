/*
 * Answers the simulator's control calls with nothing behind them: settings are dropped, counts and
 * colours read as zero, the log reads as empty, and frame injection returns -3, the value of
 * kErrHandle in sim_export.h.
 */
#include "sdk_sim_control.h"
#include <cstring>
extern "C" {
void SdkSim_DefaultRecorder(SdkSimRecorder* out) { std::memset(out, 0, sizeof *out); }
int SdkSim_AddRecorder(const SdkSimRecorder*) { return 0; }
void SdkSim_ClearRecorders(void) {}
void SdkSim_Reset(void) {}
void SdkSim_SetLargeHandles(int) {}
int SdkSim_FailNext(const char*, int) { return 0; }
int SdkSim_InjectFrames(int64_t, int, int) { return -3; }
void SdkSim_SetPoison(int) {}
int SdkSim_ReadLog(char* b, int s) { if (b && s > 0) b[0] = 0; return 0; }
void SdkSim_ClearLog(void) {}
void SdkSim_ChannelColor(int, uint8_t rgb[3]) { rgb[0] = rgb[1] = rgb[2] = 0; }
int SdkSim_Prepare(int, int, int, int, int) { return 0; }
int64_t SdkSim_FramesDelivered(void) { return 0; }
}
