/*
 * Tests the datagram endpoint on loopback, both directly and through a SOCKS5 proxy played by
 * ScriptedPeer, with a UdpPeer acting as the relay. Open takes the settings, and Bind binds
 * locally and, when a proxy is set, completes the proxy exchange. So a refusing proxy shows up as
 * a failed Bind, and RelayPort is known once Bind returns. SetNonBlocking and WaitReadable let a
 * test poll ReceiveFrom without hanging. Through the proxy, each outgoing datagram gains a
 * ten-byte header naming the real target, and each incoming one has that header stripped.
 */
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
using test::UdpPeer;
using Bytes = std::vector<uint8_t>;

// inet_addr yields network byte order, which is the form ReceiveFrom reports senders in.
const uint32_t kLoopback = inet_addr("127.0.0.1");
// Bounds both the proxy timeout and every wait below, so a stalled exchange fails the test instead
// of hanging it.
constexpr std::chrono::milliseconds kWaitMs{2000};

NetSettings Socks(uint16_t proxyPort) {
  NetSettings settings;
  // Proxy of type 1 at proxyPort on loopback, with both trailing strings empty.
  settings.proxy = {1, "127.0.0.1", proxyPort, "", ""};
  settings.timeout = kWaitMs;
  return settings;
}

TEST(CSvrDatagram, DirectSendAndReceive) {
  CSvrDatagram endpoint;
  ASSERT_TRUE(endpoint.Open(NetSettings{}));
  ASSERT_TRUE(endpoint.Bind(INADDR_LOOPBACK, 0));
  ASSERT_TRUE(endpoint.SetNonBlocking());
  UdpPeer server;
  endpoint.SendTo(kLoopback, server.Port(), "ping", 4);
  sockaddr_in from{};
  EXPECT_EQ(server.Receive(&from), (Bytes{'p', 'i', 'n', 'g'}));
  // The server saw the endpoint's bound port as the source port.
  EXPECT_EQ(ntohs(from.sin_port), endpoint.LocalPort());

  uint8_t buffer[2048];
  // The socket is nonblocking, so an empty queue gives -1 at once.
  EXPECT_EQ(endpoint.ReceiveFrom(buffer, sizeof buffer, nullptr, nullptr), -1) << "nothing yet";
  server.SendTo(from, {'o', 'k'});
  ASSERT_TRUE(endpoint.WaitReadable(kWaitMs));
  uint32_t sender = 0;
  uint16_t senderPort = 0;
  EXPECT_EQ(endpoint.ReceiveFrom(buffer, sizeof buffer, &sender, &senderPort), 2);
  EXPECT_EQ(sender, kLoopback);
  EXPECT_EQ(senderPort, server.Port());
}

TEST(CSvrDatagram, BindingAPortInUseFailsAndLeavesTheEndpointDead) {
  UdpPeer taken;
  CSvrDatagram endpoint;
  ASSERT_TRUE(endpoint.Open(NetSettings{}));
  // taken already holds this port, so Bind fails.
  EXPECT_FALSE(endpoint.Bind(INADDR_LOOPBACK, taken.Port()));
  // After the failed Bind, this send goes nowhere, reads give -1 and waits time out.
  endpoint.SendTo(kLoopback, taken.Port(), "x", 1);
  uint8_t buffer[16];
  EXPECT_EQ(endpoint.ReceiveFrom(buffer, sizeof buffer, nullptr, nullptr), -1);
  EXPECT_FALSE(endpoint.WaitReadable(std::chrono::milliseconds(10)));
}

TEST(CSvrDatagram, AssociationThroughProxyUsesTheRelayPortOfTheReply) {
  // The reply names relay port 1F 40 = 8000 at an address the client must ignore.
  UdpPeer relay(8000);
  if (!relay.Bound()) GTEST_SKIP() << "loopback UDP port 8000 is in use";
  // The proxy reads 4 bytes and then 10, matching the 14 bytes checked after Close.
  ScriptedPeer proxy({{4, {5, 0}}, {10, {5, 0, 0, 1, 10, 9, 9, 9, 0x1F, 0x40}}});
  CSvrDatagram endpoint;
  ASSERT_TRUE(endpoint.Open(Socks(proxy.Port())));
  ASSERT_TRUE(endpoint.Bind(INADDR_LOOPBACK, 0));
  ASSERT_TRUE(endpoint.SetNonBlocking());
  EXPECT_EQ(endpoint.RelayPort(), 8000);

  const uint16_t localPort = endpoint.LocalPort();
  // The header below ends in 0x22, 0xA7, which is 8871 high byte first, after the target address
  // 127.0.0.9.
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
  // The count is the whole datagram including the header (10 + 47 = 57), while the buffer receives
  // only the 47 payload bytes.
  EXPECT_EQ(endpoint.ReceiveFrom(buffer, sizeof buffer, &sender, nullptr), 57);
  EXPECT_EQ(Bytes(buffer, buffer + 47), Bytes(datagram.begin() + 10, datagram.end()));
  EXPECT_EQ(sender, kLoopback);
  relay.SendTo(from, {0, 0, 0, 1, 127});
  ASSERT_TRUE(endpoint.WaitReadable(kWaitMs));
  // Five bytes are fewer than the ten-byte header, so the result is 0.
  EXPECT_EQ(endpoint.ReceiveFrom(buffer, sizeof buffer, nullptr, nullptr), 0);

  endpoint.Close();
  const Bytes& sent = proxy.Received();
  ASSERT_EQ(sent.size(), 14u);
  // The first 12 bytes are fixed, and the two after them must carry the endpoint's local port,
  // high byte first.
  EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 12), (Bytes{5, 2, 0, 2, 5, 3, 0, 1, 0, 0, 0, 0}));
  EXPECT_EQ((sent[12] << 8) | sent[13], localPort);
}

TEST(CSvrDatagram, ProxyRefusingEveryMethodFailsBind) {
  // The greeting is answered with method 0xFF, which in SOCKS5 accepts none of the offered
  // methods.
  ScriptedPeer proxy({{4, {5, 0xFF}}});
  CSvrDatagram endpoint;
  ASSERT_TRUE(endpoint.Open(Socks(proxy.Port())));
  EXPECT_FALSE(endpoint.Bind(INADDR_LOOPBACK, 0));
}

}  // namespace
}  // namespace mervo
