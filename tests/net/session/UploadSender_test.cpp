/*
 * Tests block planning and the background upload sender against the loopback server. PlanBlocks is
 * checked on edge sizes. The sender tests log in, announce the upload with a separate request,
 * start UploadSender on a temporary file, and then watch it through NextBlock, Sending and Exists.
 * A listener that accepts connections but never answers checks that Stop returns promptly while a
 * request is still pending.
 */
#include "SessionFixture.h"
#include "net/CSvrRequest.h"
#include "net/SocketIo.h"
#include "net/session/UploadSender.h"
#include "support/TempDir.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <mutex>
#include <random>
#include <thread>

namespace mervo {
namespace {

using namespace std::chrono_literals;

TEST(UploadBlocksTest, FileSizesCutIntoBlocks) {
  struct Case {
    uint64_t size;
    uint32_t count;
    uint32_t last;
  };
  // Blocks hold 1024 bytes. A 1025-byte file needs 2 blocks, with 1 byte in the last. An empty
  // file gives 0 blocks and a last size of 1024, the same last size as an exact multiple. The
  // upload limit cuts into 102400 full blocks.
  for (const Case& c : {Case{0, 0, 1024}, Case{1, 1, 1}, Case{1024, 1, 1024},
                        Case{1025, 2, 1}, Case{kUploadLimitBytes, 102400, 1024}}) {
    const UploadBlocks blocks = PlanBlocks(c.size);
    EXPECT_EQ(blocks.count, c.count) << c.size;
    EXPECT_EQ(blocks.lastBlockBytes, c.last) << c.size;
  }
}

std::string RandomBytes(size_t size) {
  std::string bytes(size, '\0');
  // The seed is fixed, so each call yields the same bytes for a given size and any mismatch
  // reproduces.
  std::mt19937 random(7);
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

TEST(UploadSenderTest, SendsEveryBlockAndTheServerReportsTheWholeFile) {
  test::SessionOnServer fixture;
  ASSERT_TRUE(fixture.LogIn());
  ClientSession& session = *fixture.session;
  ASSERT_TRUE(session.StartReceiver());
  test::TempDir temp("upload");
  // 7×1024 + 300 bytes plans as 8 blocks, the last holding 300 bytes. That is why NextBlock ends
  // at 8 and progress has seven entries.
  const std::string file = RandomBytes(7 * 1024 + 300);
  test::WriteFile(temp.File("take.mp3"), file);

  const UploadBlocks blocks = PlanBlocks(file.size());
  const auto login = session.Login().Get();
  // The upload is announced to the server, with its block count, before the sender is started.
  ASSERT_TRUE(CSvrRequest(session.RequestSettings(), "127.0.0.1", login.userName,
                          session.RequestPort())
                  .StartUpload("Music\\mp3", blocks.count));
  std::mutex mutex;
  std::vector<int> progress;
  UploadSender sender(session);
  ASSERT_TRUE(sender.Start({temp.File("take.mp3"), "Music\\mp3", blocks}, [&](int percent) {
    std::lock_guard lock(mutex);
    progress.push_back(percent);
  }));
  // Expects an upload-finished notice carrying 1, not the -1 that a not-logged-in notice records.
  EXPECT_EQ(fixture.notices.Next(), 1);
  // The server's notice can overtake the reply to the last block: let the sender take it.
  for (int waited = 0; sender.Sending() && waited < 5000; waited += 10)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(sender.Sending());
  // Once every block is sent, NextBlock equals the planned count.
  EXPECT_EQ(sender.NextBlock(), 8u);
  sender.Stop();
  // Every block but the last reports its share: 1×100/8 … 7×100/8; block 3 of 8 reads 37.
  EXPECT_EQ(progress, (std::vector<int>{12, 25, 37, 50, 62, 75, 87}));

  CSvrRequest query(session.RequestSettings(), "127.0.0.1", login.userName,
                    session.RequestPort());
  ASSERT_TRUE(query.QueryUploadUrl());
  const std::string url = query.ReplyText();
  // The folder was given with a backslash and appears with a forward slash in the URL.
  ASSERT_NE(url.find("Music/"), std::string::npos) << url;
  const std::string stored = fixture.server->Server().Uploads().PathOfUrl(url);
  // An empty path fails here, before the stored bytes are compared with the file sent.
  ASSERT_FALSE(stored.empty()) << url;
  EXPECT_EQ(test::ReadFile(stored), file);
}

TEST(UploadSenderTest, NothingIsSentWhileNobodyIsLoggedIn) {
  test::SessionOnServer fixture;
  ASSERT_TRUE(fixture.LogIn());
  ClientSession& session = *fixture.session;
  test::TempDir temp("upload");
  test::WriteFile(temp.File("take.mp3"), RandomBytes(4096));
  ASSERT_TRUE(CSvrRequest(session.RequestSettings(), "127.0.0.1", "bob", session.RequestPort())
                  .StartUpload("Music\\mp3", 4));
  // The server already expects the upload, and only the client's login is dropped. The sender must
  // then start but never advance.
  session.Login().Forget();
  UploadSender sender(session);
  ASSERT_TRUE(sender.Start({temp.File("take.mp3"), "Music\\mp3", PlanBlocks(4096)}, {}));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(sender.NextBlock(), 0u);
  // The sender is still active without having sent block 0, until Stop ends it and Exists turns
  // false.
  EXPECT_TRUE(sender.Sending());
  sender.Stop();
  EXPECT_FALSE(sender.Exists());
}

TEST(UploadSenderTest, StopWakesASenderWaitingOnASilentServer) {
  // A listener that takes connections and never answers; the request time-out is long.
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Binding port 0 lets the system choose one. getsockname then reads the chosen port back into
  // local.
  sockaddr_in local = MakeAddress(inet_addr("127.0.0.1"), 0);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
  ASSERT_EQ(::listen(listener, 8), 0);
  socklen_t length = sizeof local;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&local), &length);

  NetSettings settings;
  settings.timeout = 60s;
  ClientSession session(settings, ServerPorts{ntohs(local.sin_port), 1});
  session.Login().SetServerAddress("127.0.0.1");
  // The login is set directly, with a digest of the 32-character length a real login yields,
  // because this listener never answers a login request.
  session.Login().SetLogin("bob", std::string(32, 'A'));
  test::TempDir temp("upload");
  test::WriteFile(temp.File("take.mp3"), RandomBytes(2048));
  UploadSender sender(session);
  ASSERT_TRUE(sender.Start({temp.File("take.mp3"), "Music\\mp3", PlanBlocks(2048)}, {}));
  std::this_thread::sleep_for(100ms);
  const auto before = std::chrono::steady_clock::now();
  sender.Stop();
  // The 60 s request time-out is far above this 10 s bound. Passing therefore shows that Stop
  // interrupts the pending request instead of waiting it out.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 10s);
  EXPECT_FALSE(sender.Exists());
  // The first block never completed, so the index stays at 0.
  EXPECT_EQ(sender.NextBlock(), 0u);
  ::close(listener);
}

}  // namespace
}  // namespace mervo
