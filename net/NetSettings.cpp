/*
 * Builds NetSettings from the config file: the proxy settings plus an optional time-out in
 * seconds; wakeFd keeps its -1.
 */
#include "net/NetSettings.h"

#include "core/Profile.h"
#include "core/Settings.h"

namespace mervo {

NetSettings ReadNetSettings(const std::string& configFile) {
  NetSettings settings;
  settings.proxy = ReadProxySettings(configFile);
  const int seconds = ProfileReadInt(configFile, kProductSection, "NetTimeout", 0);
  // NetTimeout=5 gives 5000 ms; zero, negative or missing keeps 30000 ms.
  if (seconds > 0) settings.timeout = std::chrono::seconds(seconds);
  return settings;
}

}  // namespace mervo
