/*
 * Builds the start-up settings from the program directory: the config file's path is resolved
 * once, and the proxy, site and encoder readers each take it.
 */
#include "core/ClientSettings.h"

#include "core/Paths.h"
#include "core/Settings.h"

namespace mervo {

ClientSettings ReadClientSettings(const std::string& programDir) {
  ClientSettings settings;
  settings.programDir = programDir;
  settings.configFile = ResolvePath(programDir, kConfigFileName);
  settings.proxy = ReadProxySettings(settings.configFile);
  settings.site = ReadSiteAddresses(settings.configFile);
  settings.mp3EncoderLibrary = ReadMp3EncoderLibraryName(settings.configFile);
  return settings;
}

}  // namespace mervo
