#pragma once

#include "core/ProxySettings.h"

#include <chrono>
#include <string>

namespace mervo {

inline constexpr std::chrono::milliseconds kDefaultNetTimeoutMs{30000};

// What every server connection needs from the settings: how to reach the network and how long
// any single connect, send or receive may wait.
struct NetSettings {
  ProxySettings proxy;
  std::chrono::milliseconds timeout = kDefaultNetTimeoutMs;
  // A descriptor that, once readable, ends every wait of a connection early (a worker's stop
  // token), so a thread stopped in the middle of a request can be joined at once; -1 for none.
  int wakeFd = -1;
};

// The proxy settings and "NetTimeout" (seconds, section Mervo of config.ini; missing, zero or
// negative means the 30-second default).
NetSettings ReadNetSettings(const std::string& configFile);

}  // namespace mervo
