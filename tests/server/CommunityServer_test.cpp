/*
 * Runs the community server end to end over loopback. CSvrRequest sends TCP requests for login,
 * upload start, blocks, cancel and the upload URL. A CSvrDatagram endpoint, whose port every
 * LoopbackServer is given, receives the server's UDP notifications. NextNotice polls that endpoint
 * and keeps only datagrams that AcceptNotification takes. The tests use a single server with its
 * default store or PostgreSQL, and two servers sharing one database and data folder. They check
 * idle logouts with keep-alives, cancelling, garbage and silent peers, split headers, draining on
 * shutdown and running out of descriptors. A user must be logged in before requests under their
 * name succeed.
 */
#include "LoopbackServer.h"
#include "SiteVisitor.h"
#include "net/CSvrDatagram.h"
#include "net/CSvrRequest.h"
#include "net/PasswordDigest.h"
#include "net/SocketIo.h"
#include "core/UniqueFd.h"
#include "support/PostgresServer.h"

#include <netinet/tcp.h>
#include <sys/resource.h>
#include <time.h>

#include <filesystem>
#include <memory>

#include <arpa/inet.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace mervo {
namespace {

// inet_addr gives network byte order, the form compared with the datagram sender and given to
// MakeAddress.
const uint32_t kLoopback = inet_addr("127.0.0.1");

NetSettings Quick() {
  NetSettings settings;
  // Five seconds per network step, so a stuck server fails the test instead of hanging it.
  settings.timeout = std::chrono::milliseconds(5000);
  return settings;
}

// The client side as the program has it: the notification endpoint, then requests.
class CommunityServerTest : public ::testing::Test {
 protected:
  // Port 0 lets the system pick a free port, and LocalPort then tells each server where to send
  // notifications. Non-blocking so a read after WaitReadable cannot stall.
  CommunityServerTest() {
    EXPECT_TRUE(endpoint_.Open(Quick()));
    EXPECT_TRUE(endpoint_.Bind(INADDR_LOOPBACK, 0));
    EXPECT_TRUE(endpoint_.SetNonBlocking());
  }

  CSvrRequest Request(test::LoopbackServer& server, const std::string& user = "bob") {
    // Logins pass an empty user here and name the user in the Login call; later requests go under
    // the user, "bob" by default.
    return CSvrRequest(Quick(), "127.0.0.1", user, server.Port());
  }

  // The next notification the endpoint accepts, within a few seconds.
  std::optional<MessageHeader> NextNotice(std::chrono::milliseconds within = std::chrono::milliseconds(5000)) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < deadline) {
      // Waits in 100 ms slices until the deadline. Datagrams that AcceptNotification refuses, such
      // as ones from another sender, are dropped and the wait goes on.
      if (!endpoint_.WaitReadable(std::chrono::milliseconds(100))) continue;
      uint8_t buffer[2048];
      uint32_t sender = 0;
      const long n = endpoint_.ReceiveFrom(buffer, sizeof buffer, &sender, nullptr);
      if (auto notice = AcceptNotification(buffer, n, sender, kLoopback)) return notice;
    }
    return std::nullopt;
  }

  // A login, an upload block by block, its notice and its address.
  void LoginUploadNoticeAndAddress(test::LoopbackServer& server);

  // Bob's keep-alive to the server's UDP port.
  void SendKeepAlive(test::LoopbackServer& server) {
    uint8_t keepAlive[kHeaderBytes];
    MessageHeader header;
    header.userName = "bob";
    header.command = static_cast<uint16_t>(Command::kLogin);
    // A keep-alive is a bare header carrying the login command with kKeepAliveValue. It is sent
    // from the endpoint, so it comes from the port the server notifies.
    header.value = kKeepAliveValue;
    WriteHeader(keepAlive, header);
    endpoint_.SendTo(kLoopback, server.UdpPort(), keepAlive, sizeof keepAlive);
  }

  CSvrDatagram endpoint_;
};

void CommunityServerTest::LoginUploadNoticeAndAddress(test::LoopbackServer& server) {
  ASSERT_TRUE(server.Started());
  // The wrong password is refused before the real login.
  EXPECT_FALSE(Request(server, "").Login("bob", "wrong", "127.0.0.1"));
  auto login = Request(server, "");
  ASSERT_TRUE(login.Login("bob", "secret", "127.0.0.1"));
  EXPECT_EQ(login.Digest().size(), 32u);

  // 5 * 1024 + 300 = 5420 bytes, which the assertion below pins to six blocks.
  std::string file(5 * 1024 + 300, '\0');
  // A fixed seed makes the content the same on every run.
  std::mt19937 random(1);
  for (char& c : file) c = static_cast<char>(random());
  const uint32_t blocks = test::BlockCount(file.size());
  ASSERT_EQ(blocks, 6u);
  // The category and block count are announced before any block is sent.
  ASSERT_TRUE(Request(server).StartUpload("Music\\mp3", blocks));
  for (uint32_t i = 0; i < blocks; ++i)
    ASSERT_TRUE(Request(server).SendBlock(test::FileBlock(file, i, "Music\\mp3"))) << i;

  // After the last block the server sends an upload-complete notice to the endpoint.
  const auto notice = NextNotice();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->command, 10060);
  EXPECT_EQ(notice->value, kUploadComplete);

  auto query = Request(server);
  ASSERT_TRUE(query.QueryUploadUrl());
  // The returned URL maps back to a stored file with the same bytes.
  EXPECT_EQ(test::ReadFile(server.Server().Uploads().PathOfUrl(query.ReplyText())), file);
}

TEST_F(CommunityServerTest, LoginUploadNoticeAndAddress) {
  test::LoopbackServer server(endpoint_.LocalPort());
  LoginUploadNoticeAndAddress(server);
}

TEST_F(CommunityServerTest, LoginUploadNoticeAndAddressOverPostgres) {
  MERVO_REQUIRE_POSTGRES(test::SharedPostgres());
  // Ninety-second idle timeout and a fresh database, so earlier tests leave no users or uploads.
  test::LoopbackServer server(endpoint_.LocalPort(), std::chrono::seconds(90),
                              {StoreChoice::Kind::kPostgres, test::SharedPostgres().NewDatabase()});
  LoginUploadNoticeAndAddress(server);
}

// Servers over one PostgreSQL database and one data folder serve one community: a login on
// either counts on both, and blocks of one upload may reach either.
class SharedCommunityTest : public CommunityServerTest {
 protected:
  void SetUp() override {
    MERVO_REQUIRE_POSTGRES(test::SharedPostgres());
    const StoreChoice store{StoreChoice::Kind::kPostgres, test::SharedPostgres().NewDatabase()};
    // Both servers get the same store, the same data folder and the same notification port.
    for (auto* server : {&a_, &b_}) {
      *server = std::make_unique<test::LoopbackServer>(endpoint_.LocalPort(), idleTimeout_, store,
                                                       shared_.File("data"));
      ASSERT_TRUE((*server)->Started());
    }
  }

  // A member, so a derived fixture's constructor can shorten it before SetUp builds the servers.
  std::chrono::seconds idleTimeout_{90};
  test::TempDir shared_{"mervo-shared"};
  std::unique_ptr<test::LoopbackServer> a_;
  std::unique_ptr<test::LoopbackServer> b_;
};

TEST_F(SharedCommunityTest, BlocksToEitherServerMakeOneFileAndOneNotice) {
  ASSERT_TRUE(Request(*a_, "").Login("bob", "secret", "127.0.0.1"));
  // 40 * 1024 + 77 = 41037 bytes, enough blocks for both senders.
  std::string file(40 * 1024 + 77, '\0');
  std::mt19937 random(2);
  for (char& c : file) c = static_cast<char>(random());
  const uint32_t blocks = test::BlockCount(file.size());
  ASSERT_TRUE(Request(*b_).StartUpload("Video\\wmv", blocks)) << "the login on A counts on B";
  {
    // Even blocks to A, odd ones to B, at the same time.
    std::vector<std::jthread> senders;
    // The jthreads join when the block ends, so all blocks are sent before waiting for the notice.
    for (uint32_t first : {0u, 1u})
      senders.emplace_back([&, first] {
        auto& server = first == 0 ? *a_ : *b_;
        for (uint32_t i = first; i < blocks; i += 2)
          EXPECT_TRUE(Request(server).SendBlock(test::FileBlock(file, i, "Video\\wmv"))) << i;
      });
  }
  const auto notice = NextNotice();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->command, 10060);
  EXPECT_EQ(notice->value, kUploadComplete);
  // A second completion notice within one second fails the test.
  EXPECT_FALSE(NextNotice(std::chrono::milliseconds(1000))) << "a second completion notice";

  std::vector<std::string> urls;
  for (auto* server : {a_.get(), b_.get()}) {
    auto query = Request(*server);
    ASSERT_TRUE(query.QueryUploadUrl());
    urls.push_back(query.ReplyText());
    EXPECT_EQ(test::ReadFile(server->Server().Uploads().PathOfUrl(query.ReplyText())), file);
  }
  // Both servers give the same address for the one file.
  EXPECT_EQ(urls[0], urls[1]);
  // Once the file is complete, nothing is left in the shared incoming folder.
  EXPECT_TRUE(std::filesystem::is_empty(shared_.File("data") + "/incoming"));
}

class SharedCommunityIdleTest : public SharedCommunityTest {
 protected:
  // Runs before SetUp, so both servers start with a one-second idle timeout.
  SharedCommunityIdleTest() { idleTimeout_ = std::chrono::seconds(1); }
};

// Keep-alives to either server keep the login; once they stop, one of the two servers (and
// only one) tells the client.
TEST_F(SharedCommunityIdleTest, AnIdleUserIsToldOnce) {
  ASSERT_TRUE(Request(*a_, "").Login("bob", "secret", ""));
  // Eight keep-alives 250 ms apart, about two seconds, longer than the one-second timeout, all
  // sent to B after logging in on A.
  for (int i = 0; i < 8; ++i) {
    SendKeepAlive(*b_);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  EXPECT_FALSE(NextNotice(std::chrono::milliseconds(0)));
  EXPECT_TRUE(Request(*a_).CancelUpload()) << "logged in two seconds on, through B's keep-alives";
  // Once the keep-alives stop, a logout notice arrives within four seconds.
  const auto notice = NextNotice(std::chrono::milliseconds(4000));
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->command, 10012);
  EXPECT_FALSE(NextNotice(std::chrono::milliseconds(1500))) << "a second logout notice";
  // B has forgotten the user too.
  EXPECT_FALSE(Request(*b_).CancelUpload());
}

TEST_F(SharedCommunityTest, RegisteredOnOneServersSiteLogsInOnTheOther) {
  test::SiteVisitor browser(test::OverHttp(a_->Server().HttpPort()));
  // Register answers with the HTTP status text first.
  EXPECT_EQ(browser.Register("新人", "pw").substr(0, 3), "200");
  ASSERT_TRUE(browser.LoggedIn());
  // A user registered on A's site logs in through B's request port.
  EXPECT_TRUE(Request(*b_, "").Login("新人", "pw", ""));
  ASSERT_TRUE(Request(*b_, "新人").StartUpload("Music\\mp3", 1));
  // A one-block upload, so the site has an upload to list under the user's name.
  ASSERT_TRUE(Request(*b_, "新人").SendBlock(test::FileBlock("ID3", 0, "Music\\mp3")));
  // The site on B knows the visitor A logged in, and B's forms take A's token.
  browser.Via(test::OverHttp(b_->Server().HttpPort()));
  EXPECT_NE(browser.Get("/").body().find("<b class=\"user\">新人</b>"), std::string::npos)
      << "the upload, under its owner's name";
  const auto posted =
      browser.Post("/site/forum", "token=" + browser.Token() + "&title=hello&text=from+B");
  EXPECT_LT(posted.result_int(), 400) << posted.body();
  browser.Via(test::OverHttp(a_->Server().HttpPort()));
  // The post made through B shows on A's forum.
  EXPECT_NE(browser.Get("/site/forum").body().find("hello"), std::string::npos);
}

TEST_F(CommunityServerTest, CancelStopsAnUpload) {
  test::LoopbackServer server(endpoint_.LocalPort());
  ASSERT_TRUE(Request(server, "").Login("bob", "secret", ""));
  const std::string file(3000, 'c');
  ASSERT_TRUE(Request(server).StartUpload("Pic\\png", 3));
  // One block of three is sent before the cancel.
  ASSERT_TRUE(Request(server).SendBlock(test::FileBlock(file, 0, "Pic\\png")));
  EXPECT_TRUE(Request(server).CancelUpload());
  // After the cancel, later blocks and the URL query are refused.
  EXPECT_FALSE(Request(server).SendBlock(test::FileBlock(file, 1, "Pic\\png")));
  EXPECT_FALSE(Request(server).QueryUploadUrl());
  EXPECT_FALSE(Request(server, "eve").CancelUpload()) << "eve never logged in";
}

TEST_F(CommunityServerTest, SilentUserIsToldItIsNoLongerKnown) {
  // One-second idle timeout.
  test::LoopbackServer server(endpoint_.LocalPort(), std::chrono::seconds(1));
  ASSERT_TRUE(Request(server, "").Login("bob", "secret", ""));
  // A keep-alive keeps the session for a while; then silence ends it.
  SendKeepAlive(server);
  const auto notice = NextNotice(std::chrono::milliseconds(4000));
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->command, 10012);
  EXPECT_NE(notice->value, 2u);
  // The session is gone once the notice came.
  EXPECT_FALSE(Request(server).CancelUpload());
}

TEST_F(CommunityServerTest, ServesManyClientsAndShrugsOffGarbage) {
  test::LoopbackServer server(endpoint_.LocalPort());
  ASSERT_TRUE(Request(server, "").Login("bob", "secret", ""));
  std::atomic<int> failures{0};
  std::vector<std::thread> clients;
  // Four threads of 100 rounds each: odd rounds send junk on raw connections and even rounds send
  // valid cancels.
  for (int t = 0; t < 4; ++t) {
    clients.emplace_back([&, t] {
      std::mt19937 random(t);
      for (int i = 0; i < 100; ++i) {
        if (i % 2) {
          // Garbage, a half header or a silent hang-up on a raw connection.
          int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
          if (!ConnectWithin(fd, MakeAddress(kLoopback, server.Port()), std::chrono::milliseconds(2000))) {
            ++failures;
          } else {
            // Up to 2999 random bytes; a size of zero sends nothing, which is the silent hang-up.
            std::vector<uint8_t> junk(random() % 3000);
            for (auto& b : junk) b = static_cast<uint8_t>(random());
            // Odd rounds that are multiples of three, such as 3, 9 and 15, begin with "MRV", so
            // the server sees the start of a header.
            if (i % 3 == 0 && junk.size() >= 3) std::copy_n("MRV", 3, junk.begin());
            SendAll(fd, junk.data(), junk.size(), std::chrono::milliseconds(2000));
          }
          CloseFd(fd);
        } else if (!Request(server).CancelUpload()) {
          ++failures;
        }
      }
    });
  }
  for (auto& client : clients) client.join();
  // Every valid request succeeded, and the server still answers after all the junk.
  EXPECT_EQ(failures, 0);
  EXPECT_TRUE(Request(server).CancelUpload());
}

TEST_F(CommunityServerTest, IdleAndSlowPeersDoNotDelayALogin) {
  test::LoopbackServer server(endpoint_.LocalPort());
  // 200 peers that connect and say nothing, and some that stop in the middle of a header.
  std::vector<UniqueFd> idle;
  // The 200 connections stay open in idle until the test ends; every tenth sends three header
  // bytes and stops.
  for (int i = 0; i < 200; ++i) {
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_TRUE(ConnectWithin(fd.Get(), MakeAddress(kLoopback, server.Port()),
                              std::chrono::milliseconds(2000)));
    if (i % 10 == 0) SendAll(fd.Get(), "MRV", 3, std::chrono::milliseconds(2000));
    idle.push_back(std::move(fd));
  }
  // Each step of the login may wait one second at most: a server whose workers sit on the
  // silent peers (5 s each) cannot answer in time.
  NetSettings impatient;
  impatient.timeout = std::chrono::milliseconds(1000);
  // Three logins in a row, each under the one-second limit per step.
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(CSvrRequest(impatient, "127.0.0.1", "", server.Port()).Login("bob", "secret", ""))
        << i;
}

TEST_F(CommunityServerTest, AnAnnouncementSplitAcrossPacketsIsReadWhole) {
  test::LoopbackServer server(endpoint_.LocalPort());
  ASSERT_TRUE(Request(server, "").Login("bob", "secret", "127.0.0.1"));
  // A header followed by a nine-byte category name.
  uint8_t message[kHeaderBytes + 9] = {};
  MessageHeader header;
  header.userName = "bob";
  header.command = static_cast<uint16_t>(Command::kStartUpload);
  header.value = 1;
  WriteHeader(message, header);
  std::memcpy(message + kHeaderBytes, "Music\\mp3", 9);
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  ASSERT_TRUE(ConnectWithin(fd.Get(), MakeAddress(kLoopback, server.Port()),
                            std::chrono::milliseconds(2000)));
  // The header in two pieces, then the name in two pieces with a pause shorter than the
  // server's quiet period between them.
  const int one = 1;
  ::setsockopt(fd.Get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // Sends bytes 0 to 20, 20 to 47 and 47 to 50 with a 5 ms pause after each piece, then the rest.
  for (auto [from, to] : {std::pair{0, 20}, std::pair{20, 47}, std::pair{47, 50}}) {
    ASSERT_TRUE(SendAll(fd.Get(), message + from, to - from, std::chrono::milliseconds(2000)));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(SendAll(fd.Get(), message + 50, sizeof message - 50, std::chrono::milliseconds(2000)));
  uint8_t reply[kHeaderBytes];
  // Waits up to three seconds for a whole reply header.
  ASSERT_EQ(ReceiveAtLeast(fd.Get(), reply, sizeof reply, sizeof reply, std::chrono::milliseconds(3000)),
            sizeof reply);
  EXPECT_EQ(ReadHeader(reply, sizeof reply)->result, kResultSuccess);
  // The single block completes the one-block upload announced above.
  ASSERT_TRUE(Request(server).SendBlock(test::FileBlock("x", 0, "Music\\mp3")));
  ASSERT_TRUE(NextNotice());
  auto query = Request(server);
  ASSERT_TRUE(query.QueryUploadUrl());
  // The prefix check shows the category's first part became a folder of the URL.
  EXPECT_EQ(query.ReplyText().rfind("/files/Music/", 0), 0u) << query.ReplyText();
}

// A login half sent when the server is told to shut down is still answered; meanwhile neither
// the request port nor the web site takes new connections.
TEST_F(CommunityServerTest, ShutdownFinishesTheRequestInProgressAndTakesNoNewOnes) {
  test::LoopbackServer server(endpoint_.LocalPort());
  ASSERT_TRUE(server.Started());
  // A full message block holds the header and the login body; the header names no user.
  std::vector<uint8_t> login(kMessageBlockBytes);
  MessageHeader header;
  header.command = static_cast<uint16_t>(Command::kLogin);
  WriteHeader(login.data(), header);
  WriteLoginBody(login.data() + kHeaderBytes, {"bob", PasswordDigest("secret"), 0});
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  ASSERT_TRUE(ConnectWithin(fd.Get(), MakeAddress(kLoopback, server.Port()),
                            std::chrono::milliseconds(2000)));
  // Only the first 20 bytes go out before shutdown begins.
  ASSERT_TRUE(SendAll(fd.Get(), login.data(), 20, std::chrono::milliseconds(2000)));

  std::atomic<bool> done{false};
  // Joined however the test ends.
  std::jthread shutdown([&] {
    // Shutdown may wait up to 20 seconds for requests still in progress.
    server.Server().Shutdown(std::chrono::seconds(20));
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // After 300 ms shutdown is still waiting on the half-sent login.
  EXPECT_FALSE(done);
  // Both the request port and the web port now refuse new connections.
  for (const uint16_t port : {server.Port(), server.Server().HttpPort()}) {
    UniqueFd late(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    EXPECT_FALSE(ConnectWithin(late.Get(), MakeAddress(kLoopback, port),
                               std::chrono::milliseconds(1000)))
        << port;
  }
  // The rest of the login completes the request that was in progress.
  ASSERT_TRUE(SendAll(fd.Get(), login.data() + 20, login.size() - 20,
                      std::chrono::milliseconds(2000)));
  uint8_t reply[kHeaderBytes];
  ASSERT_EQ(ReceiveAtLeast(fd.Get(), reply, sizeof reply, sizeof reply,
                           std::chrono::milliseconds(3000)),
            sizeof reply);
  // It is answered with success, and then shutdown can finish.
  EXPECT_EQ(ReadHeader(reply, sizeof reply)->result, kResultSuccess);
  shutdown.join();
  EXPECT_TRUE(done);
}

TEST_F(CommunityServerTest, RunningOutOfDescriptorsPausesAcceptingInsteadOfSpinning) {
#ifdef MERVO_SANITIZE_UNDEFINED
  GTEST_SKIP() << "UndefinedBehaviorSanitizer checks every virtual call through a pipe, which "
                  "cannot be made without a free descriptor";
#endif
  test::LoopbackServer server(endpoint_.LocalPort());
  // Counts open descriptors by listing /proc/self/fd.
  const auto openDescriptors = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
  };
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  // The sockets take the last descriptors there are, so the server cannot accept them.
  rlimit tight = saved;
  // Allows 20 descriptors beyond those open now, and the loop below takes all of them.
  tight.rlim_cur = static_cast<rlim_t>(openDescriptors() + 20);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  std::vector<UniqueFd> peers;
  for (;;) {
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.Valid()) break;
    peers.push_back(std::move(fd));
  }
  // Non-blocking connects queue on the listening socket, and the server cannot accept them without
  // a free descriptor.
  for (UniqueFd& peer : peers) {
    const sockaddr_in to = MakeAddress(kLoopback, server.Port());
    ::connect(peer.Get(), reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  // Process CPU time, which sums every thread, the server's included.
  const auto cpu = [] {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
  };
  const auto before = cpu();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto used = cpu() - before;
  // Closing the peers and restoring the limit before checking lets the server accept again for the
  // final login.
  peers.clear();
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
  // Retrying every failed accept at once keeps the loop's threads busy the whole time.
  EXPECT_LT(used, std::chrono::milliseconds(150));
  // Once descriptors are free, the server accepts and answers again.
  EXPECT_TRUE(Request(server, "").Login("bob", "secret", ""));
}

}  // namespace
}  // namespace mervo
