#pragma once

#include "net/NetSettings.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mervo {

// One TCP connection to the server, direct or through a SOCKS5 proxy; used for one exchange and
// closed by its owner. Every call is bounded by the settings' time-out.
class CSvrStream {
 public:
  CSvrStream() = default;
  ~CSvrStream();
  CSvrStream(const CSvrStream&) = delete;
  CSvrStream& operator=(const CSvrStream&) = delete;

  bool Open(const NetSettings& settings);
  // `host` is a dotted IPv4 address; a host name fails.
  bool Connect(std::string_view host, uint16_t port);
  // Sends all of `data`, however many system calls that takes.
  bool Send(const void* data, size_t size);
  // Reads until `needed` bytes are in `buffer` (at most `capacity`), the peer closes or the time
  // runs out; returns how many arrived (0 on failure or an empty close).
  size_t Receive(void* buffer, size_t capacity, size_t needed);
  void Close();

 private:
  int fd_ = -1;
  NetSettings settings_;
};

}  // namespace mervo
