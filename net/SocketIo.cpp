/*
 * Wraps connect, send and receive on non-blocking sockets so that each is bounded in time. Each
 * bounded call fixes a steady-clock deadline once; on EAGAIN or EINPROGRESS it waits in WaitForFd
 * with the time still left, then tries again. WaitForFd polls the socket together with the
 * optional wake descriptor. A wake, a time-out or a poll failure ends the operation with what it
 * has achieved.
 */
#include "net/SocketIo.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <string>

namespace mervo {
namespace {

using Clock = std::chrono::steady_clock;

// The largest millisecond count a single poll call can take.
constexpr Milliseconds::rep kLongestPollMs = std::numeric_limits<int>::max();

Milliseconds Remaining(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now());
  // An expired deadline gives 0, so poll only checks readiness and returns at once.
  return left.count() > 0 ? left : Milliseconds(0);
}

}  // namespace

std::optional<uint32_t> ParseIPv4(std::string_view text) {
  const std::string copy(text);
  in_addr address{};
  if (copy.empty() || ::inet_aton(copy.c_str(), &address) == 0) return std::nullopt;
  return address.s_addr;
}

sockaddr_in MakeAddress(uint32_t addressNetworkOrder, uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = addressNetworkOrder;
  address.sin_port = htons(port);
  return address;
}

bool SetNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

WaitResult WaitForFd(int fd, bool forWriting, Milliseconds timeout, int wakeFd) {
  if (fd < 0) return WaitResult::kFailed;
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // Rebuilt on every pass because poll overwrites revents.
    pollfd fds[2] = {{fd, static_cast<short>(forWriting ? POLLOUT : POLLIN), 0},
                     {wakeFd, POLLIN, 0}};
    // poll takes an int of milliseconds (about 24 days); longer waits take several calls.
    const Milliseconds left = Remaining(deadline);
    const int step = static_cast<int>(std::min<Milliseconds::rep>(left.count(), kLongestPollMs));
    // With no wake descriptor only the socket entry is passed.
    const int count = ::poll(fds, wakeFd >= 0 ? 2 : 1, step);
    if (count < 0) {
      // An interrupted poll retries with the remaining time recomputed.
      if (errno == EINTR) continue;
      return WaitResult::kFailed;
    }
    if (count == 0) {
      // Nothing ready after one capped slice while more time was left: the wait goes on.
      if (left.count() > kLongestPollMs) continue;
      return WaitResult::kTimedOut;
    }
    // When the wake descriptor and the socket are both ready, waking wins.
    if (wakeFd >= 0 && (fds[1].revents & POLLIN)) return WaitResult::kWoken;
    // Errors and hang-ups count as ready: the following call reports them.
    return WaitResult::kReady;
  }
}

bool ConnectWithin(int fd, const sockaddr_in& to, Milliseconds timeout, int wakeFd) {
  if (fd < 0) return false;
  // A non-blocking connect can finish at once, for example to a local peer.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) return true;
  // An interrupted connect continues in the background, so it is handled like one in progress.
  if (errno != EINPROGRESS && errno != EINTR) return false;
  if (WaitForFd(fd, true, timeout, wakeFd) != WaitResult::kReady) return false;
  int error = 0;
  socklen_t length = sizeof error;
  // Once writable, SO_ERROR tells whether the connect actually succeeded.
  return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

bool SendAll(int fd, const void* data, size_t size, Milliseconds timeout, int wakeFd) {
  if (fd < 0) return false;
  const auto deadline = Clock::now() + timeout;
  const auto* bytes = static_cast<const unsigned char*>(data);
  size_t sent = 0;
  while (sent < size) {
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE signal.
    const ssize_t n = ::send(fd, bytes + sent, size - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (WaitForFd(fd, true, Remaining(deadline), wakeFd) != WaitResult::kReady) return false;
      continue;
    }
    // A zero return or any other error ends the send as a failure.
    return false;
  }
  return true;
}

size_t ReceiveAtLeast(int fd, void* buffer, size_t capacity, size_t needed, Milliseconds timeout,
                      int wakeFd) {
  if (fd < 0) return 0;
  const auto deadline = Clock::now() + timeout;
  auto* bytes = static_cast<unsigned char*>(buffer);
  size_t received = 0;
  // `needed` is clamped so the loop can end once the buffer is full.
  if (needed > capacity) needed = capacity;
  while (received < needed) {
    // Each read asks for all remaining room, so the total can exceed `needed`: with needed 47,
    // capacity 2095 and 200 bytes arriving, 200 is returned.
    const ssize_t n = ::recv(fd, bytes + received, capacity - received, 0);
    if (n > 0) {
      received += static_cast<size_t>(n);
      continue;
    }
    // A peer close returns what came so far, possibly 0.
    if (n == 0) break;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // A time-out or wake also returns the partial count rather than an error.
      if (WaitForFd(fd, false, Remaining(deadline), wakeFd) != WaitResult::kReady) break;
      continue;
    }
    break;
  }
  return received;
}

// Taking the handle by reference lets it be set to -1, so a second close does nothing.
void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace mervo
