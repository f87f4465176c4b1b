#pragma once

#include "server/Store.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <map>
#include <memory>
#include <string>

namespace mervo {

class UploadStore;
class UserStore;

namespace site {

using Request = boost::beast::http::request<boost::beast::http::string_body>;
using Response = boost::beast::http::response<boost::beast::http::string_body>;

// The community web site on the server's HTTP port: the home page with the recent uploads, the
// help page, a forum, registration, web login (a form, and the client's digest exchange), the
// three upload result pages and the uploaded files. Pages are UTF-8 with every user text
// escaped; forms carry a token that must match the visitor's token cookie, so another site
// cannot post them. A digest that arrives in an address is exchanged for a session cookie and
// the browser is sent on to the same page without it. Sessions are kept in the store, so every
// server sharing it knows the visitor. Nothing is logged.
class WebSite {
 public:
  WebSite(UserStore& users, UploadStore& uploads, Store& store)
      : users_(users), uploads_(uploads), store_(store) {}

  // Starts accepting on `port` (0: any) of `address` (network order) on the loop.
  bool Listen(boost::asio::io_context& loop, uint32_t address, uint16_t port, std::string* error);
  uint16_t Port() const { return port_; }
  // Closes the listener from the loop, between accepts; connections in progress go on.
  void StopListening();
  // Closes the listener once the loop has stopped.
  void Close();

  // One request in, its response out; no sockets involved.
  Response Respond(const Request& request);

 private:
  struct Visitor {
    std::string user;   // logged-in user (UTF-8), empty for none
    std::string token;  // the form token cookie's value, empty when the visitor has none
  };

  void Accept();
  Visitor VisitorOf(const Request& request);
  // A fresh session for `user`; its cookie goes on `response`.
  void StartSession(const std::string& user, Response& response);
  Response Html(const Request& request, const Visitor& visitor, std::string_view title,
                const std::string& body, unsigned status = 200);
  Response Redirect(const std::string& location);
  bool FormIsGenuine(const Request& request, const Visitor& visitor,
                     const std::map<std::string, std::string>& form);
  std::string Form(const Visitor& visitor, const std::string& action, const std::string& fields,
                   const std::string& button);

  Response Home(const Request& request, const Visitor& visitor);
  Response Help(const Request& request, const Visitor& visitor);
  Response Forum(const Request& request, const Visitor& visitor);
  Response Topic(const Request& request, const Visitor& visitor);
  Response Register(const Request& request, const Visitor& visitor);
  Response LogIn(const Request& request, const Visitor& visitor);
  Response ClientLogIn(const Request& request);
  Response ResultPage(const Request& request, const Visitor& visitor, const std::string& path);
  Response File(const Request& request);
  Response Health(const Request& request);

  UserStore& users_;
  UploadStore& uploads_;
  Store& store_;
  std::unique_ptr<boost::asio::ip::tcp::acceptor> acceptor_;
  uint16_t port_ = 0;
};

}  // namespace site
}  // namespace mervo
