#include "net/CSvrStream.h"

#include "ScriptedPeer.h"

#include <sys/socket.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mervo {
namespace {

using test::ScriptedPeer;
using Bytes = std::vector<uint8_t>;

// A destination nobody here listens on; in the SOCKS5 connect request it travels as 0x22 0xA6,
// 8870 big-endian.
constexpr uint16_t kServerPort = 8870;

NetSettings Socks(uint16_t proxyPort, std::string user = "", std::string password = "") {
  NetSettings settings;
  settings.proxy = {1, "127.0.0.1", proxyPort, std::move(user), std::move(password)};
  settings.timeout = std::chrono::milliseconds(2000);
  return settings;
}

// A ten-byte SOCKS5 success reply: version 5, status 0, reserved, IPv4, then a bound address and
// port.
const Bytes kGranted = {5, 0, 0, 1, 127, 0, 0, 1, 0x10, 0x00};
const Bytes kConnectRequest = {5, 1, 0, 1, 127, 0, 0, 2, 0x22, 0xA6};

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// With an empty script the peer only reads until the client closes, so any byte beyond the payload
// would show up.
TEST(CSvrStream, DirectConnectionSendsOnlyThePayload) {
  ScriptedPeer server({});
  CSvrStream stream;
  ASSERT_TRUE(stream.Open(NetSettings{}));
  ASSERT_TRUE(stream.Connect("127.0.0.1", server.Port()));
  ASSERT_TRUE(stream.Send("MRV", 3));
  stream.Close();
  EXPECT_EQ(server.Received(), (Bytes{'M', 'R', 'V'}));
}

// Connect takes a dotted address only, so "localhost" fails, and Send fails after a failed
// Connect. FreeLoopbackPort's port was bound and closed again, so nothing listens there and the
// connect is refused.
TEST(CSvrStream, HostNameOrClosedPortFailsConnect) {
  CSvrStream stream;
  ASSERT_TRUE(stream.Open(NetSettings{}));
  EXPECT_FALSE(stream.Connect("localhost", kServerPort));
  EXPECT_FALSE(stream.Send("x", 1));
  CSvrStream closedPort;
  ASSERT_TRUE(closedPort.Open(NetSettings{}));
  EXPECT_FALSE(closedPort.Connect("127.0.0.1", test::FreeLoopbackPort(SOCK_STREAM)));
}

// The proxy reads the four-byte greeting and picks method 0, then reads the ten-byte request and
// grants it; the payload follows on the same connection.
TEST(CSvrStream, ProxyWithoutAuthenticationGetsGreetingThenConnect) {
  ScriptedPeer proxy({{4, {5, 0}}, {10, kGranted}});
  CSvrStream stream;
  ASSERT_TRUE(stream.Open(Socks(proxy.Port())));
  ASSERT_TRUE(stream.Connect("127.0.0.2", kServerPort));
  ASSERT_TRUE(stream.Send("hi", 2));
  stream.Close();
  EXPECT_EQ(proxy.Received(), Concat({{5, 2, 0, 2}, kConnectRequest, {'h', 'i'}}));
}

// Method 2 makes the client send the user/password sub-negotiation: version 1, the user's length
// and bytes, the password's length and bytes; status 0 accepts.
TEST(CSvrStream, ProxyChoosingUserPasswordGetsTheSubNegotiation) {
  ScriptedPeer proxy({{4, {5, 2}}, {8, {1, 0}}, {10, kGranted}});
  CSvrStream stream;
  ASSERT_TRUE(stream.Open(Socks(proxy.Port(), "ab", "cde")));
  ASSERT_TRUE(stream.Connect("127.0.0.2", kServerPort));
  stream.Close();
  EXPECT_EQ(proxy.Received(),
            Concat({{5, 2, 0, 2}, {1, 2, 'a', 'b', 3, 'c', 'd', 'e'}, kConnectRequest}));
}

TEST(CSvrStream, ProxyRefusalsFailConnect) {
  struct Case {
    const char* what;
    std::vector<ScriptedPeer::Step> script;
    std::string user;
    size_t bytesSent;  // what the proxy got before the client gave up
  };
  // Each count is what was sent before the refusal: 4 for the greeting, plus 5 for user "u" and
  // password "p" (1+1+1+1+1), or plus 10 for the connect request. A 256-byte user cannot be
  // encoded, so the client stops after the greeting. A one-byte reply leaves the client waiting
  // until the peer goes quiet and closes.
  const Case cases[] = {
      {"no acceptable method", {{4, {5, 0xFF}}}, "", 4},
      {"authentication refused", {{4, {5, 2}}, {5, {1, 1}}}, "u", 9},
      {"general failure", {{4, {5, 0}}, {10, {5, 1, 0, 1, 0, 0, 0, 0, 0, 0}}}, "", 14},
      {"not version 5", {{4, {5, 0}}, {10, {4, 0, 0, 1, 0, 0, 0, 0, 0, 0}}}, "", 14},
      {"user longer than 255 bytes", {{4, {5, 2}}}, std::string(256, 'u'), 4},
      {"proxy closes mid-reply", {{4, {5}}}, "", 4},
  };
  for (const auto& c : cases) {
    ScriptedPeer proxy(c.script);
    CSvrStream stream;
    ASSERT_TRUE(stream.Open(Socks(proxy.Port(), c.user, "p")));
    EXPECT_FALSE(stream.Connect("127.0.0.2", kServerPort)) << c.what;
    stream.Close();
    EXPECT_EQ(proxy.Received().size(), c.bytesSent) << c.what;
  }
}

// A step with an empty reply sends nothing, so the 200 ms timeout ends the greeting wait. The
// direct half then asks Receive for 47 bytes that never come and gets 0.
TEST(CSvrStream, SilentPeerTimesOut) {
  // The proxy accepts but never answers the greeting; the server never answers the request.
  ScriptedPeer proxy({ScriptedPeer::Step{4, {}}});
  NetSettings settings = Socks(proxy.Port());
  settings.timeout = std::chrono::milliseconds(200);
  CSvrStream viaProxy;
  ASSERT_TRUE(viaProxy.Open(settings));
  EXPECT_FALSE(viaProxy.Connect("127.0.0.2", kServerPort));
  viaProxy.Close();

  ScriptedPeer server({ScriptedPeer::Step{3, {}}});
  settings.proxy.type = 0;
  CSvrStream direct;
  ASSERT_TRUE(direct.Open(settings));
  ASSERT_TRUE(direct.Connect("127.0.0.1", server.Port()));
  ASSERT_TRUE(direct.Send("abc", 3));
  uint8_t reply[47];
  EXPECT_EQ(direct.Receive(reply, sizeof reply, sizeof reply), 0u);
}

TEST(CSvrStream, ReceiveGathersASplitReplyAndStopsAtClose) {
  ScriptedPeer server({{1, {1, 2, 3}}, {1, {4, 5}}});
  CSvrStream stream;
  ASSERT_TRUE(stream.Open(NetSettings{}));
  ASSERT_TRUE(stream.Connect("127.0.0.1", server.Port()));
  ASSERT_TRUE(stream.Send("a", 1));
  uint8_t reply[16] = {};
  ASSERT_EQ(stream.Receive(reply, sizeof reply, 3), 3u);
  ASSERT_TRUE(stream.Send("b", 1));
  // Asks for more than comes: gets what arrived once the peer closes.
  EXPECT_EQ(stream.Receive(reply + 3, sizeof reply - 3, 10), 2u);
  EXPECT_EQ(Bytes(reply, reply + 5), (Bytes{1, 2, 3, 4, 5}));
}

TEST(CSvrStream, UnknownProxyKindConnectsNowhere) {
  NetSettings settings;
  // With type 2, Connect fails without any peer being involved.
  settings.proxy.type = 2;
  CSvrStream stream;
  ASSERT_TRUE(stream.Open(settings));
  EXPECT_FALSE(stream.Connect("127.0.0.1", kServerPort));
}

}  // namespace
}  // namespace mervo
