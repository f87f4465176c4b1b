#include "net/CSvrDatagram.h"

#include "ScriptedPeer.h"
#include "net/SocketIo.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <vector>

namespace mervo {
namespace {

using test::ScriptedPeer;
using Bytes = std::vector<uint8_t>;

const uint32_t kLoopback = inet_addr("127.0.0.1");
constexpr std::chrono::milliseconds kWaitMs{2000};

NetSettings Socks(uint16_t proxyPort) {
  NetSettings settings;
  settings.proxy = {1, "127.0.0.1", proxyPort, "", ""};
  settings.timeout = kWaitMs;
  return settings;
}

// A plain UDP socket on loopback: the far end of the client's datagrams.
struct UdpPeer {
  explicit UdpPeer(uint16_t port = 0) {
    fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in local = MakeAddress(kLoopback, port);
    bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
    sockaddr_in actual{};
    socklen_t length = sizeof actual;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&actual), &length);
    this->port = ntohs(actual.sin_port);
  }
  ~UdpPeer() { CloseFd(fd); }
  Bytes Receive(sockaddr_in* from) {
    if (WaitForFd(fd, false, kWaitMs) != WaitResult::kReady) return {};
    uint8_t buffer[4096];
    socklen_t length = sizeof *from;
    const ssize_t n = ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(from), &length);
    return n > 0 ? Bytes(buffer, buffer + n) : Bytes{};
  }
  void SendTo(const sockaddr_in& to, const Bytes& data) {
    ::sendto(fd, data.data(), data.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  int fd = -1;
  bool bound = false;
  uint16_t port = 0;
};

TEST(CSvrDatagram, DirectSendAndReceive) {
  CSvrDatagram endpoint;
  ASSERT_TRUE(endpoint.Open(NetSettings{}));
  ASSERT_TRUE(endpoint.Bind(INADDR_LOOPBACK, 0));
  ASSERT_TRUE(endpoint.SetNonBlocking());
  UdpPeer server;
  endpoint.SendTo(kLoopback, server.port, "ping", 4);
  sockaddr_in from{};
  EXPECT_EQ(server.Receive(&from), (Bytes{'p', 'i', 'n', 'g'}));
  EXPECT_EQ(ntohs(from.sin_port), endpoint.LocalPort());

  uint8_t buffer[2048];
  EXPECT_EQ(endpoint.ReceiveFrom(buffer, sizeof buffer, nullptr, nullptr), -1) << "nothing yet";
  server.SendTo(from, {'o', 'k'});
  ASSERT_TRUE(endpoint.WaitReadable(kWaitMs));
  uint32_t sender = 0;
  uint16_t senderPort = 0;
  EXPECT_EQ(endpoint.ReceiveFrom(buffer, sizeof buffer, &sender, &senderPort), 2);
  EXPECT_EQ(sender, kLoopback);
  EXPECT_EQ(senderPort, server.port);
}

TEST(CSvrDatagram, BindingAPortInUseFailsAndLeavesTheEndpointDead) {
  UdpPeer taken;
  CSvrDatagram endpoint;
  ASSERT_TRUE(endpoint.Open(NetSettings{}));
  EXPECT_FALSE(endpoint.Bind(INADDR_LOOPBACK, taken.port));
  endpoint.SendTo(kLoopback, taken.port, "x", 1);
  uint8_t buffer[16];
  EXPECT_EQ(endpoint.ReceiveFrom(buffer, sizeof buffer, nullptr, nullptr), -1);
  EXPECT_FALSE(endpoint.WaitReadable(std::chrono::milliseconds(10)));
}

TEST(CSvrDatagram, AssociationThroughProxyUsesTheRelayPortOfTheReply) {
  // The reply names relay port 1F 40 = 8000 at an address the client must ignore.
  UdpPeer relay(8000);
  if (!relay.bound) GTEST_SKIP() << "loopback UDP port 8000 is in use";
  ScriptedPeer proxy({{4, {5, 0}}, {10, {5, 0, 0, 1, 10, 9, 9, 9, 0x1F, 0x40}}});
  CSvrDatagram endpoint;
  ASSERT_TRUE(endpoint.Open(Socks(proxy.Port())));
  ASSERT_TRUE(endpoint.Bind(INADDR_LOOPBACK, 0));
  ASSERT_TRUE(endpoint.SetNonBlocking());
  EXPECT_EQ(endpoint.RelayPort(), 8000);

  const uint16_t localPort = endpoint.LocalPort();
  endpoint.SendTo(inet_addr("127.0.0.9"), 8871, "MRV", 3);
  sockaddr_in from{};
  EXPECT_EQ(relay.Receive(&from), (Bytes{0, 0, 0, 1, 127, 0, 0, 9, 0x22, 0xA7, 'M', 'R', 'V'}));

  // A 57-byte datagram from the relay: 47 bytes of payload, count 57.
  Bytes datagram = {0, 0, 0, 1, 127, 0, 0, 9, 0x22, 0xA7};
  for (int i = 0; i < 47; ++i) datagram.push_back(static_cast<uint8_t>(i + 1));
  relay.SendTo(from, datagram);
  // A runt without a whole relay header carries nothing.
  ASSERT_TRUE(endpoint.WaitReadable(kWaitMs));
  uint8_t buffer[2048] = {};
  uint32_t sender = 0;
  EXPECT_EQ(endpoint.ReceiveFrom(buffer, sizeof buffer, &sender, nullptr), 57);
  EXPECT_EQ(Bytes(buffer, buffer + 47), Bytes(datagram.begin() + 10, datagram.end()));
  EXPECT_EQ(sender, kLoopback);
  relay.SendTo(from, {0, 0, 0, 1, 127});
  ASSERT_TRUE(endpoint.WaitReadable(kWaitMs));
  EXPECT_EQ(endpoint.ReceiveFrom(buffer, sizeof buffer, nullptr, nullptr), 0);

  endpoint.Close();
  const Bytes& sent = proxy.Received();
  ASSERT_EQ(sent.size(), 14u);
  EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 12), (Bytes{5, 2, 0, 2, 5, 3, 0, 1, 0, 0, 0, 0}));
  EXPECT_EQ((sent[12] << 8) | sent[13], localPort);
}

TEST(CSvrDatagram, ProxyRefusingEveryMethodFailsBind) {
  ScriptedPeer proxy({{4, {5, 0xFF}}});
  CSvrDatagram endpoint;
  ASSERT_TRUE(endpoint.Open(Socks(proxy.Port())));
  EXPECT_FALSE(endpoint.Bind(INADDR_LOOPBACK, 0));
}

}  // namespace
}  // namespace mervo
