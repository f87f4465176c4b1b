/*
 * A UDP endpoint that sends and receives either directly or through a SOCKS5 relay. Open makes the
 * datagram socket and, for SOCKS5, a non-blocking TCP control socket. Bind then binds, connects
 * the control socket to the proxy, negotiates, asks for a UDP association and connects the
 * datagram socket to the relay port returned. SendTo prefixes each payload with the relay header
 * and ReceiveFrom strips it off; any other proxy type sends nothing and receives 0. Open has to
 * come before Bind, and the settings it stores steer every later call.
 */
#include "net/CSvrDatagram.h"

#include "net/SocketIo.h"
#include "net/Socks5.h"

#include <sys/socket.h>

#include <cstring>
#include <vector>

namespace mervo {
namespace {

// The largest payload the program sends or accepts on the endpoint.
constexpr size_t kMaxPayloadBytes = 2048;

}  // namespace

CSvrDatagram::~CSvrDatagram() { Close(); }

bool CSvrDatagram::Open(const NetSettings& settings) {
  Close();
  settings_ = settings;
  relayPort_ = static_cast<uint16_t>(settings.proxy.port);
  // A proxy host that cannot be parsed gives address 0, and Bind refuses such a host before
  // connecting.
  proxyAddress_ = ParseIPv4(settings.proxy.host).value_or(0);
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (settings.proxy.type == kProxySocks5) {
    controlFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A control socket that cannot be made non-blocking is closed, which makes Open return false.
    if (controlFd_ >= 0 && !mervo::SetNonBlocking(controlFd_)) CloseFd(controlFd_);
  }
  return fd_ >= 0 && (settings.proxy.type != kProxySocks5 || controlFd_ >= 0);
}

bool CSvrDatagram::Bind(uint32_t localAddressHostOrder, uint16_t localPort) {
  const sockaddr_in local = MakeAddress(htonl(localAddressHostOrder), localPort);
  // A failed bind closes the datagram socket, so later sends and receives do nothing.
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    CloseFd(fd_);
    return false;
  }
  const auto& proxy = settings_.proxy;
  if (proxy.type == kProxyDirect) return true;
  if (proxy.type != kProxySocks5) return false;

  // The control connection uses the same local port the relay will see datagrams from.
  const sockaddr_in control = MakeAddress(htonl(localAddressHostOrder), LocalPort());
  const int reuse = 1;
  ::setsockopt(controlFd_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  if (controlFd_ < 0 ||
      ::bind(controlFd_, reinterpret_cast<const sockaddr*>(&control), sizeof control) != 0) {
    CloseFd(controlFd_);
    return false;
  }
  if (!ParseIPv4(proxy.host) || proxy.port < 0 || proxy.port > 0xFFFF) return false;
  if (!ConnectWithin(controlFd_, MakeAddress(proxyAddress_, static_cast<uint16_t>(proxy.port)),
                     settings_.timeout) ||
      !Socks5Negotiate(controlFd_, proxy, settings_.timeout))
    return false;
  // LocalPort, read after the bind, reports the port actually taken, even when 0 asked the system
  // to choose one.
  const auto relayPort = Socks5Exchange(controlFd_, Socks5Command::kUdpAssociate, 0,
                                        LocalPort(), settings_.timeout);
  if (!relayPort) return false;
  // The relay is taken to be at the proxy's own address, whatever the reply names.
  relayPort_ = *relayPort;
  const sockaddr_in relay = MakeAddress(proxyAddress_, relayPort_);
  // Connecting the datagram socket makes the relay its peer, so the socket takes datagrams only
  // from the relay.
  return ::connect(fd_, reinterpret_cast<const sockaddr*>(&relay), sizeof relay) == 0;
}

bool CSvrDatagram::SetNonBlocking() { return fd_ >= 0 && mervo::SetNonBlocking(fd_); }

void CSvrDatagram::SendTo(uint32_t addressNetworkOrder, uint16_t port, const void* data,
                          size_t size) {
  // Oversized payloads are dropped silently; the buffer below holds the header plus at most
  // kMaxPayloadBytes.
  if (fd_ < 0 || size > kMaxPayloadBytes) return;
  if (settings_.proxy.type == kProxyDirect) {
    const sockaddr_in to = MakeAddress(addressNetworkOrder, port);
    ::sendto(fd_, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return;
  }
  if (settings_.proxy.type != kProxySocks5) return;
  uint8_t datagram[kSocks5UdpHeaderBytes + kMaxPayloadBytes];
  const auto header = Socks5UdpHeader(addressNetworkOrder, port);
  std::memcpy(datagram, header.data(), header.size());
  std::memcpy(datagram + header.size(), data, size);
  const sockaddr_in relay = MakeAddress(proxyAddress_, relayPort_);
  ::sendto(fd_, datagram, header.size() + size, MSG_NOSIGNAL,
           reinterpret_cast<const sockaddr*>(&relay), sizeof relay);
}

long CSvrDatagram::ReceiveFrom(void* buffer, size_t size, uint32_t* senderAddressNetworkOrder,
                               uint16_t* senderPortHostOrder) {
  if (fd_ < 0) return -1;
  sockaddr_in from{};
  socklen_t fromLength = sizeof from;
  // Fills whichever sender outputs were asked for from the address recvfrom saw; under SOCKS5 that
  // is the relay's address.
  const auto report = [&](long count) {
    if (senderAddressNetworkOrder) *senderAddressNetworkOrder = from.sin_addr.s_addr;
    if (senderPortHostOrder) *senderPortHostOrder = ntohs(from.sin_port);
    return count;
  };
  if (settings_.proxy.type == kProxyDirect) {
    const ssize_t n =
        ::recvfrom(fd_, buffer, size, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    return n < 0 ? -1 : report(n);
  }
  if (settings_.proxy.type != kProxySocks5) return 0;
  // Sized for the header as well, so a payload of up to `size` bytes fits once the header is
  // stripped.
  std::vector<uint8_t> datagram(size + kSocks5UdpHeaderBytes);
  const ssize_t n = ::recvfrom(fd_, datagram.data(), datagram.size(), 0,
                               reinterpret_cast<sockaddr*>(&from), &fromLength);
  // A datagram without a whole relay header, or a fragment, carries nothing we can use.
  if (n <= static_cast<ssize_t>(kSocks5UdpHeaderBytes) || datagram[2] != 0) return 0;
  std::memcpy(buffer, datagram.data() + kSocks5UdpHeaderBytes, n - kSocks5UdpHeaderBytes);
  return report(n);
}

bool CSvrDatagram::WaitReadable(std::chrono::milliseconds timeout, int wakeFd) {
  // Any result other than kReady gives false.
  return WaitForFd(fd_, false, timeout, wakeFd) == WaitResult::kReady;
}

uint16_t CSvrDatagram::LocalPort() const {
  sockaddr_in local{};
  socklen_t length = sizeof local;
  // Gives 0 when there is no socket or its address cannot be read.
  if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) != 0) return 0;
  return ntohs(local.sin_port);
}

void CSvrDatagram::Close() {
  // Shutting down the write side first sends the end of stream on the proxy's TCP connection
  // before the descriptors are closed.
  for (int fd : {fd_, controlFd_})
    if (fd >= 0) ::shutdown(fd, SHUT_WR);
  CloseFd(fd_);
  CloseFd(controlFd_);
}

}  // namespace mervo
