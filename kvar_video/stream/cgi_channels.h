// The channel count of a device's "GET /System/DeviceInfo" CGI reply.
#pragma once

// The VideoInputChannels number of the reply (reply_length bytes at most; the SDK's text),
// -1 when the reply is missing or empty or lacks the element. A non-empty reply is printed
// on the console as it stands.
int VideoChannelsFromReply(const char* reply, int reply_length);
