#pragma once

#include "server/site/WebSite.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace mervo::test {

// How a request reaches a site: straight to its Respond, or over HTTP to a port on loopback.
using SiteTransport = std::function<site::Response(const site::Request&)>;
SiteTransport Direct(site::WebSite& site);
SiteTransport OverHttp(uint16_t port);

// A browser of sorts: keeps the cookies it is given and sends them back, to whichever site it
// is sent to (servers sharing one store are one site).
class SiteVisitor {
 public:
  explicit SiteVisitor(site::WebSite& site) : transport_(Direct(site)) {}
  explicit SiteVisitor(SiteTransport transport) : transport_(std::move(transport)) {}

  void Via(SiteTransport transport) { transport_ = std::move(transport); }
  site::Response Get(const std::string& target);
  site::Response Post(const std::string& target, const std::string& form);
  std::string Token() const;
  bool LoggedIn() const { return cookies_.count("MervoSession") > 0; }
  // Registers `name` through the site's form: the status and the page.
  std::string Register(const std::string& name, const std::string& password);

 private:
  site::Response Send(boost::beast::http::verb verb, const std::string& target,
                      const std::string& body);

  SiteTransport transport_;
  std::map<std::string, std::string> cookies_;
};

}  // namespace mervo::test
