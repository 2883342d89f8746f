// kvVideoNetClient_GetHistoryLogQuery: the recorder's monthly recording index over HTTP.
#include <cstdio>
#include <string>
#include <string_view>

#include "http_basic_auth.h"
#include "kvar_video.h"
#include "tag_text.h"

namespace {

// One reply text per calling thread: a call on another thread never frees the text that this
// thread is still reading. It stays valid until this thread's next call.
thread_local std::string t_history_reply;

std::string_view TextOrEmpty(const char* text) {
  return text ? std::string_view(text) : std::string_view();
}

}  // namespace

const char* kvVideoNetClient_GetHistoryLogQuery(const char* address, const char* user,
                                                const char* password, int year, int month) {
  char path[96];
  std::snprintf(path, sizeof(path), "/Playback/GetRecordInfoByMonth?Year=%04d&Month=%02d", year,
                month);
  const std::string body =
      HttpGetBasicAuth(address ? address : "", path, TextOrEmpty(user), TextOrEmpty(password));
  t_history_reply = extractTagText(body, "RecordInfo");
  return t_history_reply.c_str();
}
