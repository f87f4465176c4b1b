#pragma once

#include "core/StopToken.h"
#include "server/RequestHandler.h"
#include "server/ServerOptions.h"
#include "server/SessionTable.h"
#include "server/UploadStore.h"
#include "server/UserStore.h"

#include <string>
#include <thread>
#include <vector>

namespace mervo {

// The reference server's sockets and threads: a fixed set of workers taking one request per
// TCP connection, and one thread for the UDP keep-alives, the idle sweep and the notices.
// Stop wakes every thread through one stop token and joins them; a stopped server stays
// stopped.
class CommunityServer {
 public:
  explicit CommunityServer(ServerOptions options);
  ~CommunityServer();
  CommunityServer(const CommunityServer&) = delete;
  CommunityServer& operator=(const CommunityServer&) = delete;

  bool Start(std::string* error);
  void Stop();

  // The bound ports (the chosen ones when the options asked for port 0).
  uint16_t TcpPort() const { return tcpPort_; }
  uint16_t UdpPort() const { return udpPort_; }
  UploadStore& Uploads() { return uploads_; }

 private:
  void ServeConnections();
  void ServeConnection(int fd, uint32_t peerAddress);
  void ServeDatagrams();
  void Notify(const Notification& notice);

  const ServerOptions options_;
  UserStore users_;
  UploadStore uploads_;
  SessionTable sessions_;
  RequestHandler handler_;
  int listenFd_ = -1;
  int udpFd_ = -1;
  StopToken stop_;
  uint16_t tcpPort_ = 0;
  uint16_t udpPort_ = 0;
  std::vector<std::thread> threads_;
};

}  // namespace mervo
