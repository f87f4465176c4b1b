/*
 * Tests ClientSession's login, notification receiver and keep-alive against SessionFixture's test
 * server and against plain UDP sockets. LoopbackUdp plays the server's side of the datagram
 * channel. It sends 47-byte notices to the session's endpoint port, or catches the keep-alives the
 * session sends. Tests log in first, then start the receiver or keep-alive threads. They read
 * dispatched notices from the fixture's notices queue, where a login ended by the server shows up
 * as -1.
 */
#include "SessionFixture.h"
#include "core/UniqueFd.h"
#include "net/Message.h"
#include "net/SocketIo.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <thread>

namespace mervo {
namespace {

using namespace std::chrono_literals;
using test::SessionOnServer;

// A UDP socket on a loopback address, for sending fake notices or catching keep-alives.
class LoopbackUdp {
 public:
  // Bound() records whether binding to the address worked; the stranger part of the notice test
  // only runs when it did.
  explicit LoopbackUdp(const char* address = "127.0.0.1")
      : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    const sockaddr_in local = MakeAddress(inet_addr(address), 0);
    bound_ = ::bind(fd_.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
  }
  bool Bound() const { return bound_; }
  // Read back from the socket, since binding to port 0 let the kernel choose.
  uint16_t Port() const {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    ::getsockname(fd_.Get(), reinterpret_cast<sockaddr*>(&local), &length);
    return ntohs(local.sin_port);
  }
  // The defaults give a notice the session accepts: kind 2 and no user name in the header.
  void SendNotice(uint16_t toPort, uint16_t command, uint32_t value, uint16_t kind = 2,
                  const std::string& user = "") {
    uint8_t datagram[kHeaderBytes] = {};
    MessageHeader header;
    header.userName = user;
    header.kind = kind;
    header.command = command;
    header.value = value;
    WriteHeader(datagram, header);
    const sockaddr_in to = MakeAddress(inet_addr("127.0.0.1"), toPort);
    ::sendto(fd_.Get(), datagram, sizeof datagram, 0, reinterpret_cast<const sockaddr*>(&to),
             sizeof to);
  }
  std::optional<MessageHeader> Receive(std::chrono::milliseconds within) {
    if (WaitForFd(fd_.Get(), false, within) != WaitResult::kReady) return std::nullopt;
    uint8_t buffer[2048];
    const ssize_t n = ::recv(fd_.Get(), buffer, sizeof buffer, 0);
    // A receive error, or anything that is not a valid header, reads as no message.
    return n > 0 ? ReadHeader(buffer, static_cast<size_t>(n)) : std::nullopt;
  }

 private:
  UniqueFd fd_;
  bool bound_ = false;
};

TEST(ClientSessionTest, LoginFillsTheStateAndAFailureKeepsThePreviousLogin) {
  SessionOnServer fixture;
  ASSERT_TRUE(fixture.server->Started());
  LoginState& login = fixture.session->Login();

  EXPECT_FALSE(fixture.LogIn("bob", "wrong"));
  EXPECT_FALSE(login.Get().LoggedIn());
  // The typed server address is kept even when the login fails.
  EXPECT_EQ(login.Get().serverAddress, "127.0.0.1");

  ASSERT_TRUE(fixture.LogIn());
  const auto state = login.Get();
  EXPECT_EQ(state.userName, "bob");
  EXPECT_EQ(state.digest.size(), 32u);

  // A failed login to another address keeps user and digest, and takes the typed address.
  StopToken stop;
  EXPECT_FALSE(fixture.session->RequestLogin("bob", "secret", "127.0.0.9", stop));
  EXPECT_EQ(login.Get().userName, "bob");
  EXPECT_EQ(login.Get().digest, state.digest);
  EXPECT_EQ(login.Get().serverAddress, "127.0.0.9");
}

TEST(ClientSessionTest, ALoginWhoseStopWasAskedForGivesNothing) {
  SessionOnServer fixture;
  StopToken stop;
  stop.RequestStop();
  EXPECT_FALSE(fixture.session->RequestLogin("bob", "secret", "127.0.0.1", stop));
  EXPECT_FALSE(fixture.session->Login().Get().LoggedIn());
}

TEST(ClientSessionTest, NoticesFromTheServerAddressAreDispatched) {
  SessionOnServer fixture;
  ASSERT_TRUE(fixture.LogIn());
  ClientSession& session = *fixture.session;
  ASSERT_TRUE(session.StartReceiver());
  LoopbackUdp server;
  const uint16_t endpoint = session.EndpointPort();

  // Value 2 of a not-logged-in notice, kind 1, a header naming a user: all without effect.
  server.SendNotice(endpoint, 10012, 2);
  server.SendNotice(endpoint, 10012, 0, /*kind=*/1);
  server.SendNotice(endpoint, 10012, 0, 2, "bob");
  // Only this fourth notice passes, so the next dispatched value is 2.
  server.SendNotice(endpoint, 10060, 2);
  EXPECT_EQ(fixture.notices.Next(), 2);
  EXPECT_TRUE(session.Login().Get().LoggedIn());

  // From another address nobody may end the login.
  LoopbackUdp stranger("127.0.0.2");
  if (stranger.Bound()) {
    stranger.SendNotice(endpoint, 10012, 0);
    server.SendNotice(endpoint, 10060, 1);
    EXPECT_EQ(fixture.notices.Next(), 1);
    EXPECT_TRUE(session.Login().Get().LoggedIn());
  }

  // A 10012 notice with value 0 from the server ends the login. It dispatches -1 and empties the
  // user and digest, but keeps the address.
  server.SendNotice(endpoint, 10012, 0);
  EXPECT_EQ(fixture.notices.Next(), -1);
  const auto state = session.Login().Get();
  EXPECT_TRUE(state.userName.empty());
  EXPECT_TRUE(state.digest.empty());
  EXPECT_EQ(state.serverAddress, "127.0.0.1");
  // The dispatched values are 2, then 1 when the stranger part ran, then the -1.
  EXPECT_EQ(fixture.notices.Count(), stranger.Bound() ? 3u : 2u);
}

TEST(ClientSessionTest, TheServerDroppingAnIdleLoginEmptiesTheState) {
  // No keep-alive is started, so the server drops the idle login and the receiver sees -1 within
  // ten seconds.
  SessionOnServer fixture(std::chrono::seconds(1));
  ASSERT_TRUE(fixture.LogIn());
  ASSERT_TRUE(fixture.session->StartReceiver());
  EXPECT_EQ(fixture.notices.Next(10s), -1);
  EXPECT_FALSE(fixture.session->Login().Get().LoggedIn());
}

TEST(ClientSessionTest, KeepAlivesCarryTheUserAndStopWhileNobodyIsLoggedIn) {
  LoopbackUdp keepAliveServer;
  // Keep-alives go to the second of the ServerPorts, where keepAliveServer listens.
  ClientSession session(test::QuickSettings(), ServerPorts{1, keepAliveServer.Port()}, 100ms);
  ASSERT_TRUE(session.OpenEndpoint(0));
  session.Login().SetServerAddress("127.0.0.1");
  // Set directly instead of through a login; any 32 characters serve as the digest.
  session.Login().SetLogin("bob", std::string(32, 'A'));

  ASSERT_TRUE(session.StartKeepAlive());
  const auto first = keepAliveServer.Receive(2s);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->userName, "bob");
  EXPECT_EQ(first->kind, 1);
  EXPECT_EQ(first->command, 10001);
  EXPECT_EQ(first->value, 2u);

  session.Login().Forget();
  // Drains keep-alives sent before Forget took effect, until 300 ms pass without one.
  while (keepAliveServer.Receive(300ms)) {
  }
  EXPECT_FALSE(keepAliveServer.Receive(500ms));
  // While nobody is logged in, the thread goes on running but sends nothing.
  EXPECT_TRUE(session.KeepAliveRunning());
}

TEST(ClientSessionTest, StartingTwiceLeavesOneOfEachAndStopJoinsBoth) {
  SessionOnServer fixture;
  ClientSession& session = *fixture.session;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(fixture.LogIn());
    EXPECT_TRUE(session.StartReceiver());
    EXPECT_TRUE(session.StartKeepAlive());
  }
  EXPECT_TRUE(session.ReceiverRunning());
  EXPECT_TRUE(session.KeepAliveRunning());
  // Both are in their long waits (30 s and the receive wait): the stop wakes them.
  const auto before = std::chrono::steady_clock::now();
  session.StopChannel();
  // Finishing in under five seconds shows the waits were woken rather than left to run out.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
  EXPECT_FALSE(session.ReceiverRunning());
  EXPECT_FALSE(session.KeepAliveRunning());
}

TEST(ClientSessionTest, AnEndpointThatCannotBindLeavesTheReceiverIdleButStoppable) {
  ClientSession holder(test::QuickSettings());
  ASSERT_TRUE(holder.OpenEndpoint(0));
  ClientSession session(test::QuickSettings());
  // holder already has this port, so this bind fails.
  EXPECT_FALSE(session.OpenEndpoint(holder.EndpointPort()));
  // The receiver starts even without an endpoint, and StopChannel still stops it.
  ASSERT_TRUE(session.StartReceiver());
  std::this_thread::sleep_for(20ms);
  session.StopChannel();
  EXPECT_FALSE(session.ReceiverRunning());
}

}  // namespace
}  // namespace mervo
