#include "server/CommunityServer.h"

#include "net/SocketIo.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace mervo {
namespace {

constexpr int kWorkerCount = 8;
constexpr int kListenBacklog = 128;
// A client has this long to send its request and take the reply.
constexpr Milliseconds kRequestTimeoutMs{5000};
// An announcement's name has no length field: once some of it is there, the rest is taken to
// have arrived when nothing more comes for this long.
constexpr Milliseconds kTrailingBytesWaitMs{20};
constexpr Milliseconds kLongestSweepIntervalMs{1000};

uint16_t BoundPort(int fd) {
  sockaddr_in local{};
  socklen_t length = sizeof local;
  return ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0
             ? ntohs(local.sin_port)
             : 0;
}

int OpenBound(int type, uint32_t address, uint16_t port, std::string* error) {
  const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  const int reuse = 1;
  if (fd >= 0 && type == SOCK_STREAM)
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  const sockaddr_in local = MakeAddress(address, port);
  if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    *error = std::string("cannot bind port ") + std::to_string(port) + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

CommunityServer::CommunityServer(ServerOptions options)
    : options_(std::move(options)),
      uploads_(options_.dataDir),
      handler_(users_, uploads_, sessions_) {}

CommunityServer::~CommunityServer() { Stop(); }

bool CommunityServer::Start(std::string* error) {
  const auto address = ParseIPv4(options_.bindAddress);
  if (!address) {
    *error = "not an IPv4 address: " + options_.bindAddress;
    return false;
  }
  if (!uploads_.Prepare(error) || !users_.Open(options_.DatabasePath(), error)) return false;
  listenFd_ = OpenBound(SOCK_STREAM, *address, options_.tcpPort, error);
  if (listenFd_ < 0) return false;
  if (::listen(listenFd_, kListenBacklog) != 0) {
    *error = std::string("cannot listen: ") + std::strerror(errno);
    return false;
  }
  udpFd_ = OpenBound(SOCK_DGRAM, *address, options_.udpPort, error);
  if (udpFd_ < 0 || !stop_.Valid()) {
    if (!stop_.Valid()) *error = "no eventfd";
    Stop();
    return false;
  }
  tcpPort_ = BoundPort(listenFd_);
  udpPort_ = BoundPort(udpFd_);
  for (int i = 0; i < kWorkerCount; ++i) threads_.emplace_back([this] { ServeConnections(); });
  threads_.emplace_back([this] { ServeDatagrams(); });
  return true;
}

void CommunityServer::Stop() {
  stop_.RequestStop();
  for (auto& thread : threads_) thread.join();
  threads_.clear();
  CloseFd(listenFd_);
  CloseFd(udpFd_);
}

void CommunityServer::ServeConnections() {
  for (;;) {
    const WaitResult wait = WaitForFd(listenFd_, false, Milliseconds(60000), stop_.WaitFd());
    if (wait == WaitResult::kWoken || wait == WaitResult::kFailed) return;
    if (wait == WaitResult::kTimedOut) continue;
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    // Several workers wait on the one socket; those that lose the race find nothing.
    const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &length,
                             SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) continue;
    ServeConnection(fd, peer.sin_addr.s_addr);
    ::close(fd);
  }
}

void CommunityServer::ServeConnection(int fd, uint32_t peerAddress) {
  uint8_t message[kMessageBlockBytes];
  size_t size =
      ReceiveAtLeast(fd, message, sizeof message, kHeaderBytes, kRequestTimeoutMs, stop_.WaitFd());
  const auto header = ReadHeader(message, size);
  const auto framing = header ? RequestHandler::FramingOf(*header) : std::nullopt;
  if (!framing) return;
  if (size < framing->minBytes)
    size += ReceiveAtLeast(fd, message + size, framing->maxBytes - size, framing->minBytes - size,
                           kRequestTimeoutMs, stop_.WaitFd());
  while (size < framing->maxBytes &&
         WaitForFd(fd, false, kTrailingBytesWaitMs, stop_.WaitFd()) == WaitResult::kReady) {
    const size_t more = ReceiveAtLeast(fd, message + size, framing->maxBytes - size, 1,
                                       kTrailingBytesWaitMs, stop_.WaitFd());
    if (more == 0) break;
    size += more;
  }
  const auto result = handler_.Handle(message, size, peerAddress);
  if (result.reply.empty() ||
      !SendAll(fd, result.reply.data(), result.reply.size(), kRequestTimeoutMs, stop_.WaitFd()))
    return;
  if (result.notification) Notify(*result.notification);
}

void CommunityServer::ServeDatagrams() {
  const auto sweepInterval = std::min<Milliseconds>(
      kLongestSweepIntervalMs,
      std::chrono::duration_cast<Milliseconds>(options_.idleTimeout) / 4);
  auto nextSweep = SessionTable::Clock::now() + sweepInterval;
  for (;;) {
    const auto now = SessionTable::Clock::now();
    if (now >= nextSweep) {
      for (const auto& notice : handler_.SweepIdle(now, options_.idleTimeout)) Notify(notice);
      nextSweep = now + sweepInterval;
    }
    const auto wait = WaitForFd(
        udpFd_, false, std::chrono::duration_cast<Milliseconds>(nextSweep - now), stop_.WaitFd());
    if (wait == WaitResult::kWoken || wait == WaitResult::kFailed) return;
    if (wait == WaitResult::kTimedOut) continue;
    uint8_t datagram[kMessageBlockBytes];
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const ssize_t n = ::recvfrom(udpFd_, datagram, sizeof datagram, 0,
                                 reinterpret_cast<sockaddr*>(&peer), &length);
    if (n > 0) handler_.HandleKeepAlive(datagram, static_cast<size_t>(n), peer.sin_addr.s_addr);
  }
}

void CommunityServer::Notify(const Notification& notice) {
  const auto message = NotificationMessage(notice.command, notice.value);
  const sockaddr_in to = MakeAddress(notice.address, options_.notifyPort);
  ::sendto(udpFd_, message.data(), message.size(), MSG_NOSIGNAL,
           reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

}  // namespace mervo
