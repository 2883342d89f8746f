// Whether a text from the host may serve as the server of a request: a host name or an IP
// literal and nothing else, so it cannot add a port, user info, a path or a header.
#pragma once

#include <string_view>

bool IsPlainHostName(std::string_view host);
