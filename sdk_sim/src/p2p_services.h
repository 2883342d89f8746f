// What a P2P login answers besides streams: attributes, quality blocks and CGI commands.
#pragma once

#include <optional>
#include <string>

#include "sdk_instance.h"

namespace sdksim {

SIM_INTERNAL int setAttribute(Login& login, const char* attribute);
SIM_INTERNAL std::optional<std::string> attribute(Login& login, const std::string& name);
SIM_INTERNAL int getQuality(Login& login, int channel, ZWP2PVideoQualityBlock* block);
SIM_INTERNAL int setQuality(Login& login, int channel, const ZWP2PVideoQualityBlock& block);
// Answers a CGI command; on kOk *reply stays valid until the login's next command.
SIM_INTERNAL int cgiCommand(Login& login, const std::string& command, const char** reply,
                            int* length);

}  // namespace sdksim
