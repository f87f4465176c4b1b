/*
 * Runs the client through installed SOCKS5 proxies, microsocks and Dante, each started by
 * ProxyProcess on a free loopback port. A test is skipped when its program is missing. The
 * microsocks tests log in and start an upload through the proxy, without and with the
 * user/password method. The Dante test sets up a UDP association, sends a header out through the
 * relay and a notification back. Each proxy logs into a temporary folder, and Dante's log is
 * printed when the proxy fails to start or the bind fails.
 */
#include "LoopbackServer.h"
#include "ProxyProcess.h"
#include "ScriptedPeer.h"
#include "net/CSvrDatagram.h"
#include "net/CSvrRequest.h"
#include "support/TempDir.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mervo {
namespace {

using test::ProxyProcess;
using Bytes = std::vector<uint8_t>;

const uint32_t kLoopback = inet_addr("127.0.0.1");

NetSettings Socks(uint16_t port, std::string user = "", std::string password = "") {
  NetSettings settings;
  settings.proxy = {1, "127.0.0.1", port, std::move(user), std::move(password)};
  settings.timeout = std::chrono::milliseconds(5000);
  return settings;
}

class MicrosocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so a missing microsocks skips instead of
    // failing at Running().
    if (ProxyProcess::Find("microsocks").empty()) GTEST_SKIP() << "microsocks is not installed";
  }
  test::TempDir temp_{"mervo-microsocks"};
};

TEST_F(MicrosocksTest, RequestsGoThroughWithoutPassword) {
  test::LoopbackServer server(test::FreeLoopbackPort(SOCK_DGRAM));
  const uint16_t port = test::FreeLoopbackPort(SOCK_STREAM);
  ProxyProcess proxy("microsocks", {"-i", "127.0.0.1", "-p", std::to_string(port)}, port,
                     temp_.File("log"));
  ASSERT_TRUE(proxy.Running());
  CSvrRequest login(Socks(port), "127.0.0.1", "", server.Port());
  ASSERT_TRUE(login.Login("bob", "secret", ""));
  // The server sees the proxy's address, which is loopback here like the login's.
  CSvrRequest upload(Socks(port), "127.0.0.1", "bob", server.Port());
  EXPECT_TRUE(upload.StartUpload("Music\\mp3", 2));
}

TEST_F(MicrosocksTest, UserPasswordMethod) {
  test::LoopbackServer server(test::FreeLoopbackPort(SOCK_DGRAM));
  const uint16_t port = test::FreeLoopbackPort(SOCK_STREAM);
  ProxyProcess proxy("microsocks",
                     {"-i", "127.0.0.1", "-p", std::to_string(port), "-u", "proxyuser", "-P", "pw42"},
                     port, temp_.File("log"));
  ASSERT_TRUE(proxy.Running());
  CSvrRequest good(Socks(port, "proxyuser", "pw42"), "127.0.0.1", "", server.Port());
  ASSERT_TRUE(good.Connected());
  EXPECT_TRUE(good.Login("bob", "secret", ""));
  CSvrRequest wrong(Socks(port, "proxyuser", "nope"), "127.0.0.1", "", server.Port());
  // The proxy refuses a wrong password and also a client offering no credentials, so neither
  // request connects.
  EXPECT_FALSE(wrong.Connected());
  CSvrRequest none(Socks(port), "127.0.0.1", "", server.Port());
  EXPECT_FALSE(none.Connected());
}

TEST(Dante, UdpAssociationCarriesDatagramsBothWays) {
  if (ProxyProcess::Find("danted").empty()) GTEST_SKIP() << "danted is not installed";
  test::TempDir temp("mervo-dante");
  const uint16_t port = test::FreeLoopbackPort(SOCK_STREAM);
  std::string config = "logoutput: stderr\n"
                       "internal: 127.0.0.1 port = " + std::to_string(port) + "\n"
                       "external: 127.0.0.1\n"
                       "socksmethod: none\n"
                       "clientmethod: none\n";
  // Only a root test process gives Dante the user lines to switch to.
  if (::geteuid() == 0) config += "user.privileged: root\nuser.unprivileged: nobody\n";
  // Clients and SOCKS requests are allowed only from loopback, and only connect and UDP commands
  // to loopback.
  config += "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
            "socks pass { from: 127.0.0.0/8 to: 127.0.0.0/8 "
            "command: connect udpassociate udpreply }\n";
  test::WriteFile(temp.File("danted.conf"), config);
  ProxyProcess proxy("danted",
                     {"-f", temp.File("danted.conf"), "-N", "1", "-p", temp.File("danted.pid")},
                     port, temp.File("log"));
  // The log is printed on failure, since a config error shows up there.
  ASSERT_TRUE(proxy.Running()) << test::ReadFile(temp.File("log"));

  CSvrDatagram endpoint;
  ASSERT_TRUE(endpoint.Open(Socks(port)));
  // Binding through the proxy sets up the UDP association; the relay port it gives differs from
  // the proxy's TCP port.
  ASSERT_TRUE(endpoint.Bind(INADDR_LOOPBACK, 0)) << test::ReadFile(temp.File("log"));
  ASSERT_TRUE(endpoint.SetNonBlocking());
  EXPECT_NE(endpoint.RelayPort(), port);

  test::UdpPeer server;
  uint8_t keepAlive[kHeaderBytes];
  MessageHeader header;
  header.userName = "bob";
  header.value = kKeepAliveValue;
  header.command = static_cast<uint16_t>(Command::kLogin);
  WriteHeader(keepAlive, header);
  endpoint.SendTo(kLoopback, server.Port(), keepAlive, sizeof keepAlive);
  // The relay's address is taken from this receive so the reply can go back through it.
  sockaddr_in relay{};
  // The server receives exactly the 47 bytes that were sent.
  EXPECT_EQ(server.Receive(&relay), Bytes(keepAlive, keepAlive + sizeof keepAlive));

  // A notification back through the relay arrives with its 10-byte header taken off.
  header.userName.clear();
  header.kind = kKindNotification;
  header.command = static_cast<uint16_t>(Command::kUploadDone);
  header.value = kUploadComplete;
  Bytes notice(kHeaderBytes);
  WriteHeader(notice.data(), header);
  server.SendTo(relay, notice);
  ASSERT_TRUE(endpoint.WaitReadable(std::chrono::milliseconds(3000)));
  uint8_t buffer[2048];
  uint32_t sender = 0;
  const long count = endpoint.ReceiveFrom(buffer, sizeof buffer, &sender, nullptr);
  // The 57 bytes are ten more than the 47-byte notice that went out.
  EXPECT_EQ(count, 57);
  const auto accepted = AcceptNotification(buffer, count - 10, sender, kLoopback);
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->value, kUploadComplete);
}

}  // namespace
}  // namespace mervo
