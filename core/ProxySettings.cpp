/*
 * Reads the proxy settings from the product section of the settings file, trimming each text
 * value.
 */
#include "core/ProxySettings.h"

#include "core/Profile.h"
#include "core/Settings.h"

#include <string_view>

namespace mervo {
namespace {

std::string TrimWhiteSpace(std::string text) {
  const char* kWhite = " \t\r\n\v\f";
  const size_t first = text.find_first_not_of(kWhite);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(kWhite) - first + 1);
}

// A value of only whitespace comes back empty, since TrimWhiteSpace returns {} when it finds no
// other character.
std::string ReadText(const std::string& file, std::string_view key) {
  return TrimWhiteSpace(ProfileReadString(file, kProductSection, key, "", kMaxSettingChars));
}

}  // namespace

ProxySettings ReadProxySettings(const std::string& configFile) {
  ProxySettings proxy;
  proxy.type = ProfileReadInt(configFile, kProductSection, "ProxyType", 0);
  proxy.host = ReadText(configFile, "ProxyIP");
  // The port is parsed from the trimmed text by Atoi, so " 8080 " gives 8080, while a missing or
  // non-numeric value gives 0.
  proxy.port = Atoi(ReadText(configFile, "ProxyPort"));
  proxy.user = ReadText(configFile, "ProxyUser");
  proxy.password = ReadText(configFile, "ProxyPassword");
  return proxy;
}

}  // namespace mervo
