#pragma once

#include "net/SocketIo.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace mervo {

struct ProxySettings;

// SOCKS5 (RFC 1928) with the user name/password method (RFC 1929), as far as the client needs:
// the method negotiation and one CONNECT or UDP ASSOCIATE request for an IPv4 address.

inline constexpr int kProxyDirect = 0;
inline constexpr int kProxySocks5 = 1;
inline constexpr size_t kSocks5UdpHeaderBytes = 10;

enum class Socks5Command : uint8_t { kConnect = 0x01, kUdpAssociate = 0x03 };

// 05 02 00 02: version 5, offering "no authentication" and "user name/password".
std::array<uint8_t, 4> Socks5Greeting();
// 01, ULEN, user, PLEN, password. Nothing when either does not fit its one-byte length.
std::optional<std::vector<uint8_t>> Socks5AuthRequest(std::string_view user,
                                                      std::string_view password);
// 05 cmd 00 01, the address as it lies in memory (network order), the port big-endian.
std::array<uint8_t, 10> Socks5Request(Socks5Command command, uint32_t addressNetworkOrder,
                                      uint16_t port);
// The 10-byte header that goes in front of every datagram through the relay.
std::array<uint8_t, kSocks5UdpHeaderBytes> Socks5UdpHeader(uint32_t addressNetworkOrder,
                                                          uint16_t port);

// Method negotiation on a connected socket: greeting, then the sub-negotiation when the proxy
// chooses method 02. The proxy's user and password are sent as GBK bytes.
bool Socks5Negotiate(int fd, const ProxySettings& proxy, Milliseconds timeout, int wakeFd = -1);

// Sends one request and reads the 10-byte reply; gives the reply's port (host order) when the
// proxy granted the request.
std::optional<uint16_t> Socks5Exchange(int fd, Socks5Command command,
                                       uint32_t addressNetworkOrder, uint16_t port,
                                       Milliseconds timeout, int wakeFd = -1);

}  // namespace mervo
