/*
 * Builds the byte layouts of a SOCKS5 client handshake and runs it on an already connected socket
 * through the time-limited SendAll and ReceiveAtLeast helpers, which wakeFd can cut short.
 * Socks5Negotiate comes first: it sends the greeting and, if the proxy picks user name/password,
 * performs that sub-negotiation with GBK-encoded credentials. Socks5Exchange then sends one IPv4
 * request and reads its fixed 10-byte reply. The builders share no state, so Socks5UdpHeader can
 * be called for each relayed datagram.
 */
#include "net/Socks5.h"

#include "core/GbkCodec.h"
#include "core/ProxySettings.h"

#include <cstring>

namespace mervo {
namespace {

constexpr uint8_t kVersion = 0x05;
constexpr uint8_t kMethodNone = 0x00;
constexpr uint8_t kMethodUserPassword = 0x02;
constexpr uint8_t kAuthVersion = 0x01;
constexpr uint8_t kAddressIPv4 = 0x01;
constexpr size_t kMaxAuthFieldBytes = 255;

// Writes six bytes: the four address bytes copied as they lie in memory, then the port high byte
// first, so port 1080 (0x0438) gives 04 38.
void PutAddressAndPort(uint8_t* out, uint32_t addressNetworkOrder, uint16_t port) {
  std::memcpy(out, &addressNetworkOrder, 4);
  out[4] = static_cast<uint8_t>(port >> 8);
  out[5] = static_cast<uint8_t>(port & 0xFF);
}

bool RunAuth(int fd, const ProxySettings& proxy, Milliseconds timeout, int wakeFd) {
  const auto user = Utf8ToGbk(proxy.user);
  const auto password = Utf8ToGbk(proxy.password);
  // A name or password that cannot be converted to GBK ends the negotiation before anything is
  // sent.
  if (!user || !password) return false;
  const auto request = Socks5AuthRequest(*user, *password);
  // Socks5AuthRequest gives nothing when either converted field is longer than 255 bytes, which
  // fails here as well.
  if (!request || !SendAll(fd, request->data(), request->size(), timeout, wakeFd)) return false;
  uint8_t reply[2];
  // Only the status byte decides: 0 is success, while any other value or a short reply is failure.
  return ReceiveAtLeast(fd, reply, sizeof reply, sizeof reply, timeout, wakeFd) == sizeof reply &&
         reply[1] == 0x00;
}

}  // namespace

std::array<uint8_t, 4> Socks5Greeting() {
  return {kVersion, 0x02, kMethodNone, kMethodUserPassword};
}

std::optional<std::vector<uint8_t>> Socks5AuthRequest(std::string_view user,
                                                      std::string_view password) {
  // Each length must fit one byte: user "ab" and password "xyz" give 01 02 61 62 03 78 79 7A,
  // which is 3 + 2 + 3 = 8 bytes.
  if (user.size() > kMaxAuthFieldBytes || password.size() > kMaxAuthFieldBytes)
    return std::nullopt;
  std::vector<uint8_t> request;
  request.reserve(3 + user.size() + password.size());
  request.push_back(kAuthVersion);
  request.push_back(static_cast<uint8_t>(user.size()));
  request.insert(request.end(), user.begin(), user.end());
  request.push_back(static_cast<uint8_t>(password.size()));
  request.insert(request.end(), password.begin(), password.end());
  return request;
}

std::array<uint8_t, 10> Socks5Request(Socks5Command command, uint32_t addressNetworkOrder,
                                      uint16_t port) {
  std::array<uint8_t, 10> request{kVersion, static_cast<uint8_t>(command), 0x00, kAddressIPv4};
  PutAddressAndPort(request.data() + 4, addressNetworkOrder, port);
  return request;
}

std::array<uint8_t, kSocks5UdpHeaderBytes> Socks5UdpHeader(uint32_t addressNetworkOrder,
                                                          uint16_t port) {
  std::array<uint8_t, kSocks5UdpHeaderBytes> header{0x00, 0x00, 0x00, kAddressIPv4};
  PutAddressAndPort(header.data() + 4, addressNetworkOrder, port);
  return header;
}

bool Socks5Negotiate(int fd, const ProxySettings& proxy, Milliseconds timeout, int wakeFd) {
  const auto greeting = Socks5Greeting();
  if (!SendAll(fd, greeting.data(), greeting.size(), timeout, wakeFd)) return false;
  uint8_t reply[2];
  if (ReceiveAtLeast(fd, reply, sizeof reply, sizeof reply, timeout, wakeFd) != sizeof reply) return false;
  // Any method other than the two offered in the greeting fails the negotiation.
  switch (reply[1]) {
    case kMethodNone:
      return true;
    case kMethodUserPassword:
      return RunAuth(fd, proxy, timeout, wakeFd);
    default:
      return false;
  }
}

std::optional<uint16_t> Socks5Exchange(int fd, Socks5Command command,
                                       uint32_t addressNetworkOrder, uint16_t port,
                                       Milliseconds timeout, int wakeFd) {
  const auto request = Socks5Request(command, addressNetworkOrder, port);
  if (!SendAll(fd, request.data(), request.size(), timeout, wakeFd)) return std::nullopt;
  uint8_t reply[10];
  if (ReceiveAtLeast(fd, reply, sizeof reply, sizeof reply, timeout, wakeFd) != sizeof reply)
    return std::nullopt;
  // Only the version and the reply code are checked, and bytes 4 to 7 are not examined. The port
  // comes from bytes 8 and 9, high byte first, so 1F 90 gives 8080.
  if (reply[0] != kVersion || reply[1] != 0x00) return std::nullopt;
  return static_cast<uint16_t>((reply[8] << 8) | reply[9]);
}

}  // namespace mervo
