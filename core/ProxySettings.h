#pragma once

#include <string>

namespace mervo {

// How server connections reach the network; read once at start-up and never changed while the
// program runs. The socket layer gives `type` its meaning.
struct ProxySettings {
  int type = 0;
  std::string host;
  int port = 0;
  std::string user;
  std::string password;
};

ProxySettings ReadProxySettings(const std::string& configFile);

}  // namespace mervo
