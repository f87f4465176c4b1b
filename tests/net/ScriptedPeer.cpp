/*
 * Implements the loopback test peers: a TCP peer whose thread accepts one connection and plays its
 * script, a UDP peer, and a way to pick a free port. ScriptedPeer's constructor binds and listens
 * before it starts the thread. Received() and the destructor join that thread, so received_ is
 * read only after the thread is done.
 */
#include "ScriptedPeer.h"

#include "net/SocketIo.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mervo::test {
namespace {

constexpr Milliseconds kStepTimeoutMs{5000};
constexpr Milliseconds kQuietMs{300};

int BoundLoopbackSocket(int type, uint16_t* port, bool* bound = nullptr, uint16_t wanted = 0) {
  const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  const sockaddr_in local = MakeAddress(inet_addr("127.0.0.1"), wanted);
  const bool ok = ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
  if (bound) *bound = ok;
  sockaddr_in actual{};
  socklen_t length = sizeof actual;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&actual), &length);
  *port = ntohs(actual.sin_port);
  return fd;
}

}  // namespace

ScriptedPeer::ScriptedPeer(std::vector<Step> steps) {
  // Listening starts before the thread, so a client may connect as soon as the constructor
  // returns.
  listenFd_ = BoundLoopbackSocket(SOCK_STREAM, &port_);
  ::listen(listenFd_, 4);
  SetNonBlocking(listenFd_);
  thread_ = std::thread([this, steps = std::move(steps)]() mutable { Run(std::move(steps)); });
}

ScriptedPeer::~ScriptedPeer() {
  if (thread_.joinable()) thread_.join();
  CloseFd(listenFd_);
}

const std::vector<uint8_t>& ScriptedPeer::Received() {
  if (thread_.joinable()) thread_.join();
  return received_;
}

void ScriptedPeer::Run(std::vector<Step> steps) {
  // Only one connection is ever accepted, and none if it does not arrive within five seconds.
  if (WaitForFd(listenFd_, false, kStepTimeoutMs) != WaitResult::kReady) return;
  int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) return;
  uint8_t buffer[4096];
  for (const Step& step : steps) {
    // Reads exactly readBytes, which must fit the 4096-byte buffer; a short read means timeout or
    // close and ends the script.
    const size_t n = ReceiveAtLeast(fd, buffer, step.readBytes, step.readBytes, kStepTimeoutMs);
    received_.insert(received_.end(), buffer, buffer + n);
    if (n < step.readBytes) break;
    // An empty reply sends nothing, which lets a script play a silent peer.
    if (!step.reply.empty()) SendAll(fd, step.reply.data(), step.reply.size(), kStepTimeoutMs);
  }
  // After the script, keeps collecting until the client closes or sends nothing for 300 ms.
  for (;;) {
    const size_t n = ReceiveAtLeast(fd, buffer, sizeof buffer, 1, kQuietMs);
    if (n == 0) break;
    received_.insert(received_.end(), buffer, buffer + n);
  }
  CloseFd(fd);
}

UdpPeer::UdpPeer(uint16_t port) { fd_ = BoundLoopbackSocket(SOCK_DGRAM, &port_, &bound_, port); }

UdpPeer::~UdpPeer() { CloseFd(fd_); }

std::vector<uint8_t> UdpPeer::Receive(sockaddr_in* from) {
  if (WaitForFd(fd_, false, Milliseconds(2000)) != WaitResult::kReady) return {};
  uint8_t buffer[4096];
  // from must not be null, since its size is taken before the call.
  socklen_t length = sizeof *from;
  const ssize_t n =
      ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(from), &length);
  return n > 0 ? std::vector<uint8_t>(buffer, buffer + n) : std::vector<uint8_t>{};
}

void UdpPeer::SendTo(const sockaddr_in& to, const std::vector<uint8_t>& data) {
  ::sendto(fd_, data.data(), data.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

// The port is only known to be free at the moment it is returned; something else could bind it
// before the caller does.
uint16_t FreeLoopbackPort(int socketType) {
  uint16_t port = 0;
  int fd = BoundLoopbackSocket(socketType, &port);
  CloseFd(fd);
  return port;
}

}  // namespace mervo::test
