/*
 * Opens a non-blocking TCP socket and connects it either to the server itself or to a SOCKS5 proxy
 * that then connects onward. Open must come before Connect: it closes any earlier socket and
 * copies the settings whose time-out and wake descriptor every later call passes on. Send and
 * Receive hand straight over to the bounded calls in SocketIo.
 */
#include "net/CSvrStream.h"

#include "net/Socks5.h"
#include "net/SocketIo.h"

#include <sys/socket.h>

namespace mervo {

CSvrStream::~CSvrStream() { Close(); }

bool CSvrStream::Open(const NetSettings& settings) {
  // Reopening closes the previous socket first, so no descriptor leaks.
  Close();
  settings_ = settings;
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // A socket that cannot be made non-blocking is closed and Open fails, since every bounded wait
  // depends on polling.
  if (fd_ >= 0 && !SetNonBlocking(fd_)) CloseFd(fd_);
  return fd_ >= 0;
}

bool CSvrStream::Connect(std::string_view host, uint16_t port) {
  const auto address = ParseIPv4(host);
  if (fd_ < 0 || !address) return false;
  const auto& proxy = settings_.proxy;
  if (proxy.type == kProxyDirect)
    return ConnectWithin(fd_, MakeAddress(*address, port), settings_.timeout, settings_.wakeFd);
  // Any proxy type other than direct or SOCKS5 fails.
  if (proxy.type != kProxySocks5) return false;

  const auto proxyAddress = ParseIPv4(proxy.host);
  // Checked before the cast, which would otherwise truncate an out-of-range port.
  if (!proxyAddress || proxy.port < 0 || proxy.port > 0xFFFF) return false;
  // The steps run in order and stop at the first failure: TCP connect to the proxy, negotiation,
  // then the CONNECT request naming the target.
  return ConnectWithin(fd_, MakeAddress(*proxyAddress, static_cast<uint16_t>(proxy.port)),
                       settings_.timeout, settings_.wakeFd) &&
         Socks5Negotiate(fd_, proxy, settings_.timeout, settings_.wakeFd) &&
         Socks5Exchange(fd_, Socks5Command::kConnect, *address, port, settings_.timeout, settings_.wakeFd);
}

bool CSvrStream::Send(const void* data, size_t size) {
  return SendAll(fd_, data, size, settings_.timeout, settings_.wakeFd);
}

size_t CSvrStream::Receive(void* buffer, size_t capacity, size_t needed) {
  return ReceiveAtLeast(fd_, buffer, capacity, needed, settings_.timeout, settings_.wakeFd);
}

void CSvrStream::Close() { CloseFd(fd_); }

}  // namespace mervo
