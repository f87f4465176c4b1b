#pragma once

#include "core/StopToken.h"
#include "server/RequestHandler.h"
#include "server/ServerOptions.h"
#include "server/Store.h"
#include "server/UploadStore.h"
#include "server/UserStore.h"
#include "server/site/WebSite.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace mervo {

// The reference server's sockets and threads. TCP connections (one request each) are served
// by an event loop run on a few threads: a connection waiting for its peer holds no thread,
// and each has a deadline, so idle or slow peers cannot delay anyone else's request. The web
// site shares the loop on the HTTP port. One
// thread serves the UDP keep-alives, the idle sweep and the notices. Stop ends the loop, wakes
// the UDP thread through the stop token and joins them all; a stopped server stays stopped.
class CommunityServer {
 public:
  explicit CommunityServer(ServerOptions options);
  ~CommunityServer();
  CommunityServer(const CommunityServer&) = delete;
  CommunityServer& operator=(const CommunityServer&) = delete;

  bool Start(std::string* error);
  // Stops at once: requests in progress are dropped.
  void Stop();
  // Stops taking connections, lets those in progress finish (each within its own deadline, all
  // within `drain`), then stops as Stop does.
  void Shutdown(std::chrono::milliseconds drain);

  // The bound ports (the chosen ones when the options asked for port 0).
  uint16_t TcpPort() const { return tcpPort_; }
  uint16_t UdpPort() const { return udpPort_; }
  uint16_t HttpPort() const { return site_.Port(); }
  UploadStore& Uploads() { return uploads_; }
  UserStore& Users() { return users_; }

 private:
  class Connection;

  void Accept();
  void ServeDatagrams();
  void Notify(const Notification& notice);

  const ServerOptions options_;
  // First, so that it goes last: every acceptor and timer below uses it to its end.
  boost::asio::io_context loop_;
  const std::unique_ptr<Store> store_;
  UserStore users_{*store_};
  UploadStore uploads_;
  RequestHandler handler_;
  site::WebSite site_{users_, uploads_, *store_};
  // The acceptor and its pause run on one strand, so a shutdown can close it between accepts.
  boost::asio::ip::tcp::acceptor acceptor_{boost::asio::make_strand(loop_)};
  // Paces new accepts after a failed one (no descriptors left), instead of spinning.
  boost::asio::steady_timer acceptPause_{acceptor_.get_executor()};
  int udpFd_ = -1;
  StopToken stop_;
  uint16_t tcpPort_ = 0;
  uint16_t udpPort_ = 0;
  std::vector<std::thread> threads_;
};

}  // namespace mervo
