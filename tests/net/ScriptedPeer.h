#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace mervo::test {

// A TCP peer on loopback that plays a script to the one connection it accepts: for each step it
// reads exactly `readBytes` and answers `reply`; then it keeps reading until the client closes
// or goes quiet. Stands in for a proxy or server that misbehaves in a chosen way.
class ScriptedPeer {
 public:
  struct Step {
    size_t readBytes = 0;
    std::vector<uint8_t> reply;
  };

  explicit ScriptedPeer(std::vector<Step> steps);
  ~ScriptedPeer();
  ScriptedPeer(const ScriptedPeer&) = delete;
  ScriptedPeer& operator=(const ScriptedPeer&) = delete;

  uint16_t Port() const { return port_; }
  // Everything the client sent; waits for the script to end.
  const std::vector<uint8_t>& Received();

 private:
  void Run(std::vector<Step> steps);

  int listenFd_ = -1;
  uint16_t port_ = 0;
  std::vector<uint8_t> received_;
  std::thread thread_;
};

// A plain UDP socket on loopback: the far end of the client's datagrams.
class UdpPeer {
 public:
  explicit UdpPeer(uint16_t port = 0);
  ~UdpPeer();
  UdpPeer(const UdpPeer&) = delete;
  UdpPeer& operator=(const UdpPeer&) = delete;

  bool Bound() const { return bound_; }
  uint16_t Port() const { return port_; }
  // The next datagram within two seconds (empty when none) and its sender.
  std::vector<uint8_t> Receive(sockaddr_in* from);
  void SendTo(const sockaddr_in& to, const std::vector<uint8_t>& data);

 private:
  int fd_ = -1;
  bool bound_ = false;
  uint16_t port_ = 0;
};

// An unused loopback port of the kind, found by binding port 0; for programs that need a port
// number on their command line.
uint16_t FreeLoopbackPort(int socketType);

}  // namespace mervo::test
