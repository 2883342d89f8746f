// Helpers of the stream tests: bounded waits, a recorder of the simulated network set up per
// test, logins and connects through the library's exports.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "sdk_sim_control.h"

class ChannelSlot;

// Polls pred until it holds or timeout passes; true when it held.
bool WaitUntil(const std::function<bool()>& pred,
               std::chrono::milliseconds timeout = std::chrono::seconds(30));

enum class Family { VideoNetClient, P2P };

// The default recorder with h265 on the channels whose bits are set, low 640 x 360 and high
// 1280 x 720 pictures, replacing every other recorder.
SdkSimRecorder UseRecorder(uint64_t h265Channels, int channels = 16);

// Logs in through the library's exports of family; 0 when it fails.
int LoginThroughLibrary(Family family, const SdkSimRecorder& rec);
// Connects device channel `channel` as the low (high false) or high stream; -1 on failure.
int64_t ConnectThroughLibrary(Family family, int huser, int channel, bool high);
int RegisterThroughLibrary(Family family, int64_t stream, int huser, int view);
int ControlThroughLibrary(Family family, int64_t stream, int command);

// The SDK calls of the simulator's log since its last clear, each without its result; control
// calls left out.
std::vector<std::string> SdkCalls();

// The red, green and blue of the slot's latest picture at (x, y), read under its frame mutex; false
// while the slot has no picture of at least that size.
bool SlotPixel(ChannelSlot& slot, int x, int y, uint8_t rgb[3]);
// True when the slot holds a width x height picture whose top area shows the colour of device
// channel `channel` (within a codec's tolerance).
bool SlotShowsChannel(ChannelSlot& slot, int width, int height, int channel);

// A scratch directory for the test's files; the process works in it until the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::string& path() const { return path_; }
  std::string Read(const std::string& name) const;

 private:
  std::string path_;
  std::string previous_;
};
