/*
 * Sets up a simulated recorder, drives the library's exports for either SDK family, and reads back
 * what reached a slot or the SDK's call log. The usual path is UseRecorder, then a login with the
 * recorder it returns, then a connect with the login's handle, then register and control with the
 * stream's handle. The slot readers take the slot's frame mutex themselves, so a caller must not
 * hold it. ScratchDir changes the working directory of the whole process, not of one thread.
 */
#include "stream_test_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "channel_slot.h"
#include "kvar_video.h"

bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    // The deadline is looked at only after pred has failed, so pred runs at least once even with a
    // timeout of zero. A slow pred can make the wait longer than the timeout.
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

SdkSimRecorder UseRecorder(uint64_t h265Channels, int channels) {
  SdkSimRecorder rec;
  SdkSim_DefaultRecorder(&rec);
  rec.channels = channels;
  // Bit n stands for channel n: a mask of 4 puts H.265 on channel 2 alone.
  rec.h265_channels = h265Channels;
  rec.low_width = 640;
  rec.low_height = 360;
  rec.high_width = 1280;
  rec.high_height = 720;
  // Clearing has to come first, or it would take the new recorder away as well.
  SdkSim_ClearRecorders();
  SdkSim_AddRecorder(&rec);
  return rec;
}

int LoginThroughLibrary(Family family, const SdkSimRecorder& rec) {
  int huser = 0;
  if (family == Family::VideoNetClient) {
    VideoNetLoginInfo login{};
    std::snprintf(login.address, sizeof(login.address), "%s", rec.address);
    login.port = rec.port;
    std::snprintf(login.user, sizeof(login.user), "%s", rec.user);
    std::snprintf(login.password, sizeof(login.password), "%s", rec.password);
    return kvVideoNetClient_UserLogin(&login, &huser) == 0 ? huser : 0;
  }
  // This family finds the recorder by its device id, where the other one uses address and port.
  ZWP2PLoginInfo login{};
  std::snprintf(login.device_id, sizeof(login.device_id), "%s", rec.device_id);
  std::snprintf(login.user, sizeof(login.user), "%s", rec.user);
  std::snprintf(login.password, sizeof(login.password), "%s", rec.password);
  return kvZWP2PVNClient_UserLogin(&login, &huser) == 0 ? huser : 0;
}

int64_t ConnectThroughLibrary(Family family, int huser, int channel, bool high) {
  int64_t stream = -1;
  if (family == Family::VideoNetClient) {
    const StreamConnectInfo info{channel, 1, high ? VNC_STREAM_HIGH : VNC_STREAM_LOW};
    return kvVideoNetClient_RealStreamConnect(&stream, huser, &info) == 0 ? stream : -1;
  }
  P2PConnectInfo info{};
  info.channel = channel;
  info.stream_type = high ? ZWP_STREAM_HIGH : ZWP_STREAM_LOW;
  return kvZWP2PVNClient_RealStreamConnect(&stream, huser, &info) == 0 ? stream : -1;
}

int RegisterThroughLibrary(Family family, int64_t stream, int huser, int view) {
  return family == Family::VideoNetClient ? kvVideoNetClient_StreamMediaCB(stream, huser, view)
                                          : kvZWP2PVNClient_StreamMediaCB(stream, huser, view);
}

int ControlThroughLibrary(Family family, int64_t stream, int command) {
  return family == Family::VideoNetClient ? kvVideoNetClient_StreamMediaControl(stream, command)
                                          : kvZWP2PVNClient_StreamMediaControl(stream, command);
}

std::vector<std::string> SdkCalls() {
  // The call without a buffer serves to size it; the extra byte leaves room for the terminating
  // zero that the string stream below needs.
  std::vector<char> buffer(static_cast<size_t>(SdkSim_ReadLog(nullptr, 0)) + 1);
  SdkSim_ReadLog(buffer.data(), static_cast<int>(buffer.size()));
  std::vector<std::string> out;
  std::istringstream lines(buffer.data());
  for (std::string line; std::getline(lines, line);) {
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test.
    if (line.rfind("control ", 0) == 0) continue;
    // A line "login a -> 0" becomes "login a"; one without an arrow is kept whole, because find
    // then returns npos.
    out.push_back(line.substr(0, line.find(" -> ")));
  }
  return out;
}

bool SlotPixel(ChannelSlot& slot, int x, int y, uint8_t rgb[3]) {
  std::lock_guard<std::mutex> lock(slot.frameMutex);
  // In a picture 640 wide, x may go from 0 to 639. The caller keeps x and y from being negative.
  if (slot.frameMat.cols <= x || slot.frameMat.rows <= y) return false;
  // Skips y whole rows, then x pixels within the row.
  const size_t at = PictureBytes(y, slot.frameMat.cols) + PictureBytes(1, x);
  std::memcpy(rgb, slot.pixels.data() + at, 3);
  return true;
}

bool SlotShowsChannel(ChannelSlot& slot, int width, int height, int channel) {
  {
    // This lock ends with its block because SlotPixel takes the same mutex, which one thread
    // cannot lock twice. A new picture may be stored in between, so SlotPixel checks the size
    // again for itself.
    std::lock_guard<std::mutex> lock(slot.frameMutex);
    if (!slot.hasVideo || slot.frameMat.cols != width || slot.frameMat.rows != height ||
        slot.pixels.size() != PictureBytes(height, width)) {
      return false;
    }
  }
  uint8_t expected[3];
  SdkSim_ChannelColor(channel, expected);
  uint8_t rgb[3];
  // The flat colour fills the top three quarters; look at its middle.
  if (!SlotPixel(slot, width / 2, height / 3, rgb)) return false;
  for (int i = 0; i < 3; ++i) {
    // Each colour is compared by itself: an expected 200 accepts 176 to 224.
    if (std::abs(static_cast<int>(rgb[i]) - static_cast<int>(expected[i])) > 24) return false;
  }
  return true;
}

ScratchDir::ScratchDir() {
  // A writable array, since mkdtemp replaces the X characters in place.
  char templ[] = "/tmp/kv_stream_XXXXXX";
  path_ = mkdtemp(templ);
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir() {
  // Leaves the directory before deleting it, so that the process does not stay in one that is
  // gone.
  std::filesystem::current_path(previous_);
  std::error_code ec;
  // With the error code a failed removal is ignored instead of throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string ScratchDir::Read(const std::string& name) const {
  std::ifstream in(path_ + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
