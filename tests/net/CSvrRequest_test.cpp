/*
 * Tests the request client's wire format and reply handling against ScriptedPeer servers on
 * loopback, then runs it against truncated and mutated replies. ReplyBlock builds the server
 * answers: a zeroed buffer of the requested size, a notification header carrying the command and
 * result, and an optional body right after the header. A request built from host, user and port
 * connects on construction, as Connected shows. Each test checks the client's verdict and, where
 * something was sent, decodes the bytes with ReadHeader, ReadLoginBody and ReadU16.
 */
#include "net/CSvrRequest.h"

#include "ScriptedPeer.h"
#include "net/PasswordDigest.h"
#include "net/SocketIo.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

namespace mervo {
namespace {

using test::ScriptedPeer;
using Bytes = std::vector<uint8_t>;

NetSettings Quick() {
  NetSettings settings;
  // A two-second timeout bounds every exchange.
  settings.timeout = std::chrono::milliseconds(2000);
  return settings;
}

// bytes is the whole reply length. The body is copied at kHeaderBytes, and everything after it
// stays zero.
Bytes ReplyBlock(Command command, uint16_t result, size_t bytes, std::string body = "") {
  Bytes reply(bytes, 0);
  MessageHeader header;
  header.kind = kKindNotification;
  header.command = static_cast<uint16_t>(command);
  header.result = result;
  WriteHeader(reply.data(), header);
  std::copy(body.begin(), body.end(), reply.begin() + kHeaderBytes);
  return reply;
}

TEST(CSvrRequest, LoginSendsTheWholeBlockAndTrustsOnlyTheRecord) {
  std::string record(2, '\0');
  record[1] = 1;  // record result 1 under a header result of 0
  // The server takes a full message block and answers with a full block.
  ScriptedPeer server({{kMessageBlockBytes, ReplyBlock(Command::kLogin, 0, kMessageBlockBytes, record)}});
  CSvrRequest request(Quick(), "127.0.0.1", "", server.Port());
  ASSERT_TRUE(request.Connected());
  // Succeeds on the record's 1, although the header result is 0.
  ASSERT_TRUE(request.Login("张三", "密码", "10.0.0.7"));
  EXPECT_EQ(request.UserName(), "张三");
  // The digest stored here is the same one that must appear in the login body below.
  EXPECT_EQ(request.Digest(), PasswordDigest("\xC3\xDC\xC2\xEB"));

  const Bytes& sent = server.Received();
  ASSERT_EQ(sent.size(), kMessageBlockBytes);
  const auto header = ReadHeader(sent.data(), sent.size());
  ASSERT_TRUE(header);
  EXPECT_EQ(header->userName, "") << "the login header carries no user";
  EXPECT_EQ(header->kind, 1);
  EXPECT_EQ(header->command, 10001);
  const LoginBody body = ReadLoginBody(sent.data() + kHeaderBytes);
  EXPECT_EQ(body.userName, "\xD5\xC5\xC8\xFD") << "the name travels as GBK";
  EXPECT_EQ(body.digest, request.Digest());
  EXPECT_EQ(body.localAddress, inet_addr("10.0.0.7"));
  EXPECT_EQ(ReadU16(sent.data() + 114), 2);
  // Everything after the login body, up to kMessageBlockBytes, is zero.
  for (size_t i = kHeaderBytes + kLoginBodyBytes; i < sent.size(); ++i) ASSERT_EQ(sent[i], 0) << i;
}

TEST(CSvrRequest, RefusedOrShortLoginFails) {
  const std::string refused(2, '\0');
  // Header result 1 but an all-zero record, so the login is refused.
  ScriptedPeer server({{kMessageBlockBytes, ReplyBlock(Command::kLogin, 1, kMessageBlockBytes, refused)}});
  CSvrRequest request(Quick(), "127.0.0.1", "", server.Port());
  EXPECT_FALSE(request.Login("u", "p", ""));
  EXPECT_EQ(request.UserName(), "");
  // A refused login leaves no user name or digest behind.
  EXPECT_EQ(request.Digest(), "");

  // A reply that stops before the record ends is no answer.
  Bytes cut = ReplyBlock(Command::kLogin, 1, 100, std::string("\0\1", 2));
  // Header result 1 with record 1 would pass, so only the 100-byte length makes this fail.
  ScriptedPeer shortServer({{kMessageBlockBytes, cut}});
  CSvrRequest shortRequest(Quick(), "127.0.0.1", "", shortServer.Port());
  EXPECT_FALSE(shortRequest.Login("u", "p", ""));
}

TEST(CSvrRequest, StartUploadSendsHeaderAndNameOnly) {
  // The expected 56 bytes are the 47 before the name plus the 9-character name. A header-only
  // reply with result 1 counts as success.
  ScriptedPeer server({{56, ReplyBlock(Command::kStartUpload, 1, kHeaderBytes)}});
  CSvrRequest request(Quick(), "127.0.0.1", "bob", server.Port());
  ASSERT_TRUE(request.StartUpload("Video\\wmv", 300));
  const Bytes& sent = server.Received();
  ASSERT_EQ(sent.size(), 56u);
  const auto header = ReadHeader(sent.data(), sent.size());
  EXPECT_EQ(header->userName, "bob");
  EXPECT_EQ(header->command, 10051);
  EXPECT_EQ(header->value, 300u);
  // The name fills bytes 47 to 55 with no terminator.
  EXPECT_EQ(std::string(sent.begin() + 47, sent.end()), "Video\\wmv");
}

TEST(CSvrRequest, SendBlockCarriesTheIndexBothWays) {
  ScriptedPeer server({{kBlockRequestBytes, ReplyBlock(Command::kSendBlock, 1, kHeaderBytes)}});
  CSvrRequest request(Quick(), "127.0.0.1", "bob", server.Port());
  BlockRecord record;
  record.index = 5;
  record.length = 1024;
  record.data.fill(0xAB);
  record.remoteName = "Music\\mp3";
  ASSERT_TRUE(request.SendBlock(record));
  const Bytes& sent = server.Received();
  ASSERT_EQ(sent.size(), kBlockRequestBytes);
  // Index 5 appears little-endian at 43 and big-endian at 47, followed by length 1024 as 0, 0, 4,
  // 0.
  EXPECT_EQ(Bytes(sent.begin() + 43, sent.begin() + 47), (Bytes{5, 0, 0, 0}));
  EXPECT_EQ(Bytes(sent.begin() + 47, sent.begin() + 55), (Bytes{0, 0, 0, 5, 0, 0, 4, 0}));
  EXPECT_EQ(sent[55], 0xAB);
  // The name starts at 47 + 1032: the 8 bytes of index and length, then 1024 data bytes.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent.data() + 47 + 1032)), "Music\\mp3");
}

TEST(CSvrRequest, QueryUploadUrlKeepsTheTextWhateverTheResult) {
  Bytes reply = ReplyBlock(Command::kQueryUploadUrl, 0, kMessageBlockBytes, "/files/Music/1.mp3");
  // The server reads only a header before sending a full block back.
  ScriptedPeer server({{kHeaderBytes, reply}});
  CSvrRequest request(Quick(), "127.0.0.1", "bob", server.Port());
  // Result 0 makes the call false, but the text is still captured.
  EXPECT_FALSE(request.QueryUploadUrl());
  EXPECT_EQ(request.ReplyText(), "/files/Music/1.mp3");
}

TEST(CSvrRequest, QueryUploadUrlReadsATextThatArrivesInPieces) {
  Bytes reply = ReplyBlock(Command::kQueryUploadUrl, 1, kHeaderBytes + 4, "/fil");
  // The text's end comes in a second write.
  ScriptedPeer server({{kHeaderBytes, reply}, {0, {'e', 's', 0}}});
  CSvrRequest request(Quick(), "127.0.0.1", "bob", server.Port());
  EXPECT_TRUE(request.QueryUploadUrl());
  // Reading continues across both writes up to the zero byte, giving /files.
  EXPECT_EQ(request.ReplyText(), "/files");
}

TEST(CSvrRequest, RefusesBeforeSendingWhenItCannot) {
  // A remote name too long for the block record's field, and no connection at all.
  ScriptedPeer server({});
  CSvrRequest request(Quick(), "127.0.0.1", "bob", server.Port());
  // 100 characters do not fit the name field, so both calls fail before any byte is sent.
  EXPECT_FALSE(request.StartUpload(std::string(100, 'n'), 1));
  BlockRecord record;
  record.remoteName = std::string(100, 'n');
  EXPECT_FALSE(request.SendBlock(record));
  EXPECT_TRUE(server.Received().empty());

  // No listener is expected on a freshly found free port, so the connect fails.
  CSvrRequest unconnected(Quick(), "127.0.0.1", "bob", test::FreeLoopbackPort(SOCK_STREAM));
  EXPECT_FALSE(unconnected.Connected());
  EXPECT_FALSE(unconnected.Login("u", "p", ""));
  EXPECT_FALSE(unconnected.CancelUpload());
  EXPECT_FALSE(unconnected.QueryUploadUrl());
  // Every call on an unconnected request returns false.
  EXPECT_FALSE(unconnected.SendBlock(BlockRecord{}));
}

// A server that answers every connection with random or mutated bytes, then closes.
TEST(CSvrRequest, SurvivesRandomReplies) {
  // The four request kinds cycle, so each runs 500 times.
  constexpr int kRounds = 2000;
  uint16_t port = 0;
  int listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in local = MakeAddress(inet_addr("127.0.0.1"), 0);
  ASSERT_EQ(::bind(listenFd, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
  ::listen(listenFd, 16);
  socklen_t length = sizeof local;
  ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&local), &length);
  port = ntohs(local.sin_port);

  std::thread server([listenFd] {
    // A fixed seed makes the reply sequence repeat from run to run.
    std::mt19937 random(10057);
    const Bytes valid = ReplyBlock(Command::kLogin, 1, kMessageBlockBytes, std::string("\0\1", 2));
    for (int round = 0; round < kRounds; ++round) {
      int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) continue;
      uint8_t request[kMessageBlockBytes];
      // Waiting for at least a header means the client has sent its request before the reply
      // arrives.
      ReceiveAtLeast(fd, request, sizeof request, kHeaderBytes, std::chrono::milliseconds(500));
      Bytes reply = valid;
      // The reply is cut to any length from 0 up to the full block.
      reply.resize(random() % (valid.size() + 1));
      // Between 0 and 29 bytes are overwritten. Odd rounds aim them at the first 150 bytes, and
      // even rounds anywhere in the reply.
      for (int i = 0, flips = random() % 30; i < flips && !reply.empty(); ++i)
        reply[random() % (round % 2 ? std::min<size_t>(reply.size(), 150) : reply.size())] = random();
      SendAll(fd, reply.data(), reply.size(), std::chrono::milliseconds(500));
      // Closing ends the stream, so the client sees end of stream rather than waiting out its
      // timeout.
      CloseFd(fd);
    }
  });
  NetSettings settings = Quick();
  for (int round = 0; round < kRounds; ++round) {
    // Each round makes one new connection, matched with one accept on the server thread.
    CSvrRequest request(settings, "127.0.0.1", "bob", port);
    switch (round % 4) {
      case 0: request.Login("bob", "pw", "127.0.0.1"); break;
      // Text taken from a mangled reply must stay below twice kBodyRoomBytes.
      case 1: request.QueryUploadUrl(); EXPECT_LT(request.ReplyText().size(), kBodyRoomBytes * 2); break;
      case 2: request.StartUpload("Pic\\png", 3); break;
      default: request.SendBlock(BlockRecord{}); break;
    }
  }
  server.join();
  CloseFd(listenFd);
}

}  // namespace
}  // namespace mervo
