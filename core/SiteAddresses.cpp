/*
 * Reads the web site's host and page paths from section Site, using a built-in value for any key
 * that is missing or empty.
 */
#include "core/SiteAddresses.h"

#include "core/Profile.h"
#include "core/Settings.h"

#include <string_view>

namespace mervo {
namespace {

constexpr std::string_view kSiteSection = "Site";

}  // namespace

SiteAddresses ReadSiteAddresses(const std::string& configFile) {
  // An empty value counts as missing, so a key left blank in the file still gets the fallback.
  auto read = [&](std::string_view key, std::string_view fallback) {
    std::string value = ProfileReadString(configFile, kSiteSection, key, "", kMaxSettingChars);
    return value.empty() ? std::string(fallback) : value;
  };
  SiteAddresses site;
  site.host = read("Host", "http://127.0.0.1:8080");
  while (!site.host.empty() && site.host.back() == '/') site.host.pop_back();
  site.homePage = read("HomePage", "/");
  site.forumPage = read("ForumPage", "/forum/");
  site.helpPage = read("HelpPage", "/site/Help.aspx");
  site.registerPage = read("RegisterPage", "/site/club/User_Reg2.Aspx");
  site.webLoginPage = read("WebLoginPage", "/site/club2/LoginClient.aspx");
  site.musicUploadPage = read("MusicUploadPage", "/site/club2/clientMusicUpload.Aspx");
  site.videoUploadPage = read("VideoUploadPage", "/site/club2/clientVideoUpload.Aspx");
  site.photoUploadPage = read("PhotoUploadPage", "/site/club2/clientPhotoUpload.Aspx");
  return site;
}

}  // namespace mervo
