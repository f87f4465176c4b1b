/*
 * Gives tests a cookie-keeping client for the web site. It reaches the site either by calling
 * Respond directly or over a fresh loopback TCP connection per request through Boost.Beast. Every
 * request goes through Send, which attaches the stored cookies and afterwards keeps any MervoToken
 * or MervoSession cookie the response sets. A visitor can therefore switch transport with Via and
 * keep its login.
 */
#include "SiteVisitor.h"

#include "server/site/Html.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

namespace mervo::test {
namespace {

namespace http = boost::beast::http;

std::string CookieFrom(const site::Response& response, const std::string& name) {
  for (const auto& field : response)
    if (field.name() == http::field::set_cookie) {
      const std::string value(field.value());
      if (value.rfind(name + "=", 0) == 0)
        return value.substr(name.size() + 1, value.find(';') - name.size() - 1);
    }
  return {};
}

}  // namespace

SiteTransport Direct(site::WebSite& site) {
  // The lambda holds a reference, so the site must outlive the transport.
  return [&site](const site::Request& request) { return site.Respond(request); };
}

SiteTransport OverHttp(uint16_t port) {
  return [port](const site::Request& request) {
    // Each request gets a new io_context and socket; the connection serves one exchange and closes
    // when the socket leaves scope.
    boost::asio::io_context context;
    boost::asio::ip::tcp::socket socket(context);
    socket.connect({boost::asio::ip::make_address_v4("127.0.0.1"), port});
    http::write(socket, request);
    boost::beast::flat_buffer buffer;
    site::Response response;
    http::read(socket, buffer, response);
    return response;
  };
}

site::Response SiteVisitor::Get(const std::string& target) {
  return Send(http::verb::get, target, "");
}

site::Response SiteVisitor::Post(const std::string& target, const std::string& form) {
  return Send(http::verb::post, target, form);
}

std::string SiteVisitor::Token() const {
  // Empty until the site has set the token cookie.
  return cookies_.count("MervoToken") ? cookies_.at("MervoToken") : "";
}

std::string SiteVisitor::Register(const std::string& name, const std::string& password) {
  // The form page is fetched first so the site sets the token cookie that the post must echo; the
  // password is sent without URL-encoding.
  Get("/site/club/User_Reg2.Aspx");
  const site::Response response =
      Post("/site/club/User_Reg2.Aspx", "token=" + Token() + "&name=" + site::UrlEncode(name) +
                                            "&password=" + password + "&again=" + password);
  return std::to_string(response.result_int()) + " " + response.body();
}

site::Response SiteVisitor::Send(http::verb verb, const std::string& target,
                                 const std::string& body) {
  site::Request request(verb, target, 11);
  // The Host header is the same whichever port the transport uses.
  request.set(http::field::host, "127.0.0.1:8080");
  std::string cookie;
  for (const auto& [name, value] : cookies_) cookie += name + "=" + value + "; ";
  if (!cookie.empty()) request.set(http::field::cookie, cookie);
  request.body() = body;
  request.prepare_payload();
  site::Response response = transport_(request);
  // Only these two cookies are kept; an empty or absent value leaves the stored one in place.
  for (const char* name : {"MervoToken", "MervoSession"})
    if (auto value = CookieFrom(response, name); !value.empty()) cookies_[name] = value;
  return response;
}

}  // namespace mervo::test
