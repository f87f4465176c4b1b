#pragma once

#include "net/NetSettings.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace mervo {

// The program's one UDP endpoint (keep-alives out, notifications in), direct or through a
// SOCKS5 UDP association whose control connection lives as long as the endpoint. Sending and
// receiving may happen on two threads at once; opening, binding and closing may not overlap
// them.
class CSvrDatagram {
 public:
  CSvrDatagram() = default;
  ~CSvrDatagram();
  CSvrDatagram(const CSvrDatagram&) = delete;
  CSvrDatagram& operator=(const CSvrDatagram&) = delete;

  bool Open(const NetSettings& settings);
  // Local address in host order (0: any); port 0 lets the system choose (see LocalPort).
  bool Bind(uint32_t localAddressHostOrder, uint16_t localPort);
  bool SetNonBlocking();
  // `addressNetworkOrder` as inet_addr gives it, `port` in host order. Failures are not reported.
  void SendTo(uint32_t addressNetworkOrder, uint16_t port, const void* data, size_t size);
  // Returns the byte count received (through a proxy including the 10-byte relay header, which
  // is not copied), 0 when nothing usable arrived, -1 on a socket error. The sender's address
  // comes out in network order and its port in host order.
  long ReceiveFrom(void* buffer, size_t size, uint32_t* senderAddressNetworkOrder,
                   uint16_t* senderPortHostOrder);
  // Lets a receiving thread wait until a datagram is there; a readable `wakeFd` (its stop
  // token) ends the wait early, as does the time-out.
  bool WaitReadable(std::chrono::milliseconds timeout, int wakeFd = -1);
  // Whether the endpoint has a socket to wait on.
  bool Usable() const { return fd_ >= 0; }
  uint16_t LocalPort() const;
  // The relay's UDP port after a SOCKS5 association, else the proxy port.
  uint16_t RelayPort() const { return relayPort_; }
  void Close();

 private:
  int fd_ = -1;
  int controlFd_ = -1;
  NetSettings settings_;
  uint32_t proxyAddress_ = 0;
  uint16_t relayPort_ = 0;
};

}  // namespace mervo
