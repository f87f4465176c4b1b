#pragma once

#include <string>

namespace mervo {

// Addresses of the community web site, from section "Site" of config.ini: the site's host
// (scheme, name and port, "http://127.0.0.1:8080" by default: the reference server on this
// machine) and the path of each page the program opens. Each address is the host followed by
// the page's path.
struct SiteAddresses {
  std::string host;
  std::string homePage;         // start page of the site
  std::string forumPage;        // start page of the forum
  std::string helpPage;         // "/site/Help.aspx"
  std::string registerPage;     // new-user registration
  std::string webLoginPage;     // signs the embedded browser in with the password digest
  std::string musicUploadPage;  // upload result pages
  std::string videoUploadPage;
  std::string photoUploadPage;

  std::string Url(const std::string& page) const { return host + page; }
};

SiteAddresses ReadSiteAddresses(const std::string& configFile);

}  // namespace mervo
