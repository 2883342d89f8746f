// kvZWP2PVNClient_GetVideoChannel: the number of video inputs from the device's CGI reply.
#include "cgi_channels.h"

#include <climits>
#include <cstring>
#include <string>

#include "kv_log.h"
#include "kvar_video.h"
#include "tag_text.h"

namespace {

// The leading decimal integer as strtol reads it (blanks, a sign, digits; 0 without digits),
// or -1 when it does not fit an int: a count that large is no count.
int LeadingInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) return -1;
  }
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) return -1;
  return static_cast<int>(value);
}

}  // namespace

int VideoChannelsFromReply(const char* reply, int reply_length) {
  // The reply is the SDK's buffer: read no further than the length it reports.
  if (!reply || reply_length <= 0) return -1;
  const std::string text(reply, strnlen(reply, static_cast<size_t>(reply_length)));
  if (text.empty()) return -1;

  LogPrintRaw("%s", text.c_str());  // the device's text is printed as it is, never as a format
  std::string value;
  if (!FindTagText(text, "VideoInputChannels", &value)) return -1;
  LogPrint("VideoInputChannels : %s", value);
  return LeadingInt(value);
}

int kvZWP2PVNClient_GetVideoChannel(int huser) {
  static const char kCommand[] = "GET /System/DeviceInfo";
  const char* reply = nullptr;
  int reply_length = 0;
  ZWP2PVNClient_TransferCGICommand(huser, kCommand, static_cast<int>(sizeof(kCommand) - 1), &reply,
                                   &reply_length);
  return VideoChannelsFromReply(reply, reply_length);
}
