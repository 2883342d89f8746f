// The test controls of the simulated network.
#include <algorithm>
#include <cstring>

#include "p2p_services.h"
#include "sdk_sim_control.h"
#include "simulator.h"

using sdksim::Simulator;

namespace {

Simulator& sim() { return Simulator::get(); }

}  // namespace

extern "C" {

void SdkSim_DefaultRecorder(SdkSimRecorder* out) {
  if (out) *out = sdksim::Network::defaultRecorder();
}

int SdkSim_AddRecorder(const SdkSimRecorder* recorder) {
  if (!recorder || !sim().network.add(*recorder)) {
    sim().control("SdkSim_AddRecorder invalid");
    return sdksim::kErrArgument;
  }
  sim().control("SdkSim_AddRecorder " + sdksim::fieldText(recorder->device_id) + " " +
                sdksim::fieldText(recorder->address) + ":" + std::to_string(recorder->port));
  return sdksim::kOk;
}

void SdkSim_ClearRecorders(void) {
  sim().network.clear();
  sim().control("SdkSim_ClearRecorders");
}

void SdkSim_Reset(void) {
  sim().reset();
  sim().control("SdkSim_Reset");
}

void SdkSim_SetLargeHandles(int on) {
  sim().handles.setLarge(on != 0);
  sim().control("SdkSim_SetLargeHandles " + std::to_string(on != 0));
}

int SdkSim_ReuseStreamHandle(int64_t handle) {
  if (handle < 1) return sdksim::kErrArgument;
  sim().handles.reuseNext(handle);
  sim().control("SdkSim_ReuseStreamHandle " + std::to_string(handle));
  return sdksim::kOk;
}

int SdkSim_FailNext(const char* function, int code) {
  if (!function || code == 0) return sdksim::kErrArgument;
  sim().fails.arm(function, code);
  sim().control(std::string("SdkSim_FailNext ") + function + " " + std::to_string(code));
  return sdksim::kOk;
}

int SdkSim_HoldNext(const char* function) {
  if (!function) return sdksim::kErrArgument;
  sim().holds.arm(function);
  sim().control(std::string("SdkSim_HoldNext ") + function);
  return sdksim::kOk;
}

int SdkSim_WaitHeld(const char* function, int timeout_ms) {
  return function && sim().holds.waitHeld(function, timeout_ms) ? 1 : 0;
}

void SdkSim_ReleaseHeld(const char* function) {
  if (function) sim().holds.release(function);
}

int SdkSim_InjectFrames(int64_t stream, int kind, int count) {
  if (kind < SDK_SIM_BAD_19_BYTES || kind > SDK_SIM_BAD_OVERSIZE || count < 1 || count > 1000)
    return sdksim::kErrArgument;
  int rc = sim().vnc.inject(stream, kind, count);
  if (rc == sdksim::kErrHandle) rc = sim().p2p.inject(stream, kind, count);
  sim().control("SdkSim_InjectFrames " + std::to_string(stream) + " " + std::to_string(kind) + " " +
                std::to_string(count) + " -> " + std::to_string(rc));
  return rc;
}

void SdkSim_SetPoison(int on) {
  sim().delivery.poison.store(on != 0);
  sim().control("SdkSim_SetPoison " + std::to_string(on != 0));
}

namespace {

int copyOut(const std::string& text, char* buffer, int size) {
  if (buffer && size > 0) {
    const size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<int>(text.size());
}

}  // namespace

int SdkSim_ReadLog(char* buffer, int size) { return copyOut(sim().log.text(), buffer, size); }

int SdkSim_P2PAttribute(int huser, const char* name, char* value, int size) {
  auto login = sim().p2p.findLogin(huser);
  std::optional<std::string> found = login && name ? sdksim::attribute(*login, name) : std::nullopt;
  return found ? copyOut(*found, value, size) : sdksim::kErrHandle;
}

void SdkSim_ClearLog(void) { sim().log.clear(); }

void SdkSim_ChannelColor(int channel, uint8_t rgb[3]) {
  if (rgb) sdksim::channelColour(channel, rgb);
}

int SdkSim_Prepare(int codec, int width, int height, int channel, int frame_rate) {
  if (!sdksim::Network::validPictures(codec, width, height, frame_rate))
    return sdksim::kErrArgument;
  return sim().loops.prepare(
      sdksim::LoopKey{codec, width, height, sdksim::paletteIndex(channel), frame_rate});
}

int64_t SdkSim_FramesDelivered(void) { return sim().delivery.delivered.load(); }

}  // extern "C"
