#pragma once

#include "core/ProxySettings.h"
#include "core/SiteAddresses.h"

#include <string>

namespace mervo {

// What the client reads from config.ini once at start-up and hands to its pages and engines,
// so that none of them reads the settings file for these itself.
struct ClientSettings {
  std::string programDir;
  std::string configFile;
  ProxySettings proxy;
  SiteAddresses site;
  std::string mp3EncoderLibrary;
};

ClientSettings ReadClientSettings(const std::string& programDir);

}  // namespace mervo
