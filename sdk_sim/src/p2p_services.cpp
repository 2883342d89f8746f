/*
 * Answers the per-login requests of the P2P SDK from values stored in the Login, falling back to
 * the recorder's own data where nothing was stored. The login's mutex guards the attributes, the
 * quality blocks and the reply text, while the recorder record is constant and is read without it
 * for the channel checks. Stored quality blocks are only reported back: SdkInstance::connect takes
 * the picture size from the recorder.
 */
#include "p2p_services.h"

#include <cstring>

namespace sdksim {
namespace {

bool isHigh(int stream_type) { return stream_type == ZWP_STREAM_HIGH; }

ZWP2PVideoQualityBlock recorderQuality(const SdkSimRecorder& r, int channel, int stream_type) {
  ZWP2PVideoQualityBlock b;
  std::memset(&b, 0, sizeof b);
  b.channel = channel;
  b.stream_type = stream_type;
  b.codec = channelCodec(r, channel);
  b.width = isHigh(stream_type) ? r.high_width : r.low_width;
  b.height = isHigh(stream_type) ? r.high_height : r.low_height;
  b.frame_rate = r.frame_rate;
  b.bit_rate_kbps = isHigh(stream_type) ? 4096 : 512;
  // One key frame per second, as encodeLoop produces them.
  b.gop = r.frame_rate;
  return b;
}

std::string deviceInfo(const SdkSimRecorder& r) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DeviceInfo>\n") +
         "<DeviceName>" + r.name + "</DeviceName>\n<DeviceID>" + r.device_id +
         "</DeviceID>\n<Model>" + r.model + "</Model>\n<VideoInputChannels>" +
         std::to_string(r.channels) + "</VideoInputChannels>\n</DeviceInfo>\n";
}

}  // namespace

int setAttribute(Login& login, const char* attribute) {
  const char* eq = std::strchr(attribute, '=');
  // The first '=' separates name and value, so "a=b=c" stores "b=c" under "a". An empty name is
  // refused, but "a=" is accepted and stores an empty value.
  if (!eq || eq == attribute) return kErrArgument;
  std::lock_guard<std::mutex> lock(login.mutex);
  login.attributes[std::string(attribute, eq)] = eq + 1;
  return kOk;
}

std::optional<std::string> attribute(Login& login, const std::string& name) {
  std::lock_guard<std::mutex> lock(login.mutex);
  auto it = login.attributes.find(name);
  // An empty optional means the attribute was never set, which differs from one set to an empty
  // text.
  if (it == login.attributes.end()) return std::nullopt;
  return it->second;
}

int getQuality(Login& login, int channel, ZWP2PVideoQualityBlock* block) {
  if (channel < 0 || channel >= login.recorder->channels) return kErrChannel;
  // The block is both input and output: its stream type selects the answer and has to be read
  // before the whole block is overwritten.
  const int type = block->stream_type;
  std::lock_guard<std::mutex> lock(login.mutex);
  auto it = login.quality.find({channel, type});
  *block = it != login.quality.end() ? it->second : recorderQuality(*login.recorder, channel, type);
  return kOk;
}

int setQuality(Login& login, int channel, const ZWP2PVideoQualityBlock& block) {
  if (channel < 0 || channel >= login.recorder->channels) return kErrChannel;
  if (block.width <= 0 || block.height <= 0 || block.frame_rate <= 0) return kErrArgument;
  std::lock_guard<std::mutex> lock(login.mutex);
  ZWP2PVideoQualityBlock stored = block;
  // The channel argument was range-checked, so it replaces whatever channel the caller's block
  // carries.
  stored.channel = channel;
  login.quality[{channel, block.stream_type}] = stored;
  return kOk;
}

int cgiCommand(Login& login, const std::string& command, const char** reply, int* length) {
  // Trailing spaces and line ends are dropped before the exact comparison, so "GET
  // /System/DeviceInfo\r\n" matches too.
  std::string c = command;
  while (!c.empty() && (c.back() == ' ' || c.back() == '\r' || c.back() == '\n')) c.pop_back();
  if (c != "GET /System/DeviceInfo") {
    *reply = nullptr;
    *length = 0;
    return kErrUnsupported;
  }
  std::lock_guard<std::mutex> lock(login.mutex);
  // The text is kept in the login because the caller gets only a pointer to it; the next
  // successful command replaces it.
  login.cgi_reply = deviceInfo(*login.recorder);
  *reply = login.cgi_reply.c_str();
  *length = static_cast<int>(login.cgi_reply.size());
  return kOk;
}

}  // namespace sdksim
