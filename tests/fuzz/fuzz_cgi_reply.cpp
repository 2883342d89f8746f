// The device's CGI reply through the channel count. The target stands in for the P2P SDK's
// command call and answers with the input, in a buffer of the length it reports and without a
// terminating NUL, as the SDK's own buffer may be.
#include <cstdint>
#include <cstring>
#include <memory>

#include "kvar_video.h"

namespace {

std::unique_ptr<char[]> g_reply;
int g_reply_length = 0;

}  // namespace

extern "C" int ZWP2PVNClient_TransferCGICommand(int, const char*, int, const char** reply,
                                                int* reply_length) {
  if (reply) *reply = g_reply.get();
  if (reply_length) *reply_length = g_reply_length;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  g_reply.reset(size ? new char[size] : nullptr);
  if (size) std::memcpy(g_reply.get(), data, size);
  g_reply_length = static_cast<int>(size);
  kvZWP2PVNClient_GetVideoChannel(1);
  g_reply.reset();
  return 0;
}
