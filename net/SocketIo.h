#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace mervo {

// Blocking-style socket calls, each bounded by a time-out so that a silent peer cannot hold a
// thread for ever. The sockets themselves are non-blocking; every wait is a poll. A `wakeFd`
// (an eventfd or pipe end, -1 for none) that becomes readable ends any wait early, as a
// failure: that is how a server stops its workers.

using Milliseconds = std::chrono::milliseconds;

// A dotted IPv4 address in network order (what inet_addr gives). Host names are never resolved:
// they, like any other text that is not an address, give nothing.
std::optional<uint32_t> ParseIPv4(std::string_view text);
sockaddr_in MakeAddress(uint32_t addressNetworkOrder, uint16_t port);

bool SetNonBlocking(int fd);

// Waits until `fd` is readable (or writable) or the wake descriptor fires.
enum class WaitResult { kReady, kTimedOut, kWoken, kFailed };
WaitResult WaitForFd(int fd, bool forWriting, Milliseconds timeout, int wakeFd = -1);

bool ConnectWithin(int fd, const sockaddr_in& to, Milliseconds timeout, int wakeFd = -1);

// Sends all `size` bytes, continuing after partial sends.
bool SendAll(int fd, const void* data, size_t size, Milliseconds timeout, int wakeFd = -1);

// Reads into `buffer` until at least `needed` bytes have arrived (never more than `capacity`),
// the peer closes, the time runs out or an error occurs; returns the byte count received.
size_t ReceiveAtLeast(int fd, void* buffer, size_t capacity, size_t needed, Milliseconds timeout,
                      int wakeFd = -1);

// Closes a valid handle and marks it invalid.
void CloseFd(int& fd);

}  // namespace mervo
