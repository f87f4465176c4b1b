#pragma once

#include <string>

namespace mervo {

// The first IPv4 address of the local host name, dotted; empty when there is none.
std::string LocalHostAddress();

}  // namespace mervo
