/*
 * Drives RequestHandler directly with hand-built byte messages and no sockets. The fixture opens a
 * SQLite store in a temporary folder, prepares the upload folder and adds one user. Each test then
 * logs in and sends login, start-upload, block, cancel and URL requests from one of two loopback
 * addresses. Replies are judged by the result field of their header and by the optional
 * notification the handler returns for the notify channel. The user store, upload store and
 * handler all use store_, so member order matters: temp_ is built first, then store_, the two
 * wrappers, and the handler last.
 */
#include "server/RequestHandler.h"

#include "net/PasswordDigest.h"
#include "server/UploadStore.h"
#include "server/SqliteStore.h"
#include "server/UserStore.h"
#include "support/TempDir.h"

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace mervo {
namespace {

using Bytes = std::vector<uint8_t>;

// Both addresses are in network byte order, as inet_addr returns them; a session belongs to the
// address it logged in from, so kStranger stands for another machine using the same user name.
const uint32_t kClient = inet_addr("127.0.0.5");
const uint32_t kStranger = inet_addr("127.0.0.6");

class RequestHandlerTest : public ::testing::Test {
 protected:
  // The store is opened before the user is added, because the user is written through it.
  RequestHandlerTest() {
    std::string error;
    EXPECT_TRUE(store_.Open(&error))
        << error;
    EXPECT_TRUE(uploads_.Prepare(&error)) << error;
    EXPECT_TRUE(users_.SetUser("bob", "secret", &error)) << error;
  }

  // Builds a zero-filled message of `bytes` bytes with only the header written; the default is a
  // bare header, and larger sizes leave room for a body the caller writes at kHeaderBytes.
  static Bytes Request(Command command, const std::string& user, uint32_t value = 0,
                       size_t bytes = kHeaderBytes) {
    Bytes message(bytes, 0);
    MessageHeader header;
    header.userName = user;
    header.command = static_cast<uint16_t>(command);
    header.value = value;
    WriteHeader(message.data(), header);
    return message;
  }

  static Bytes LoginRequest(const std::string& user, const std::string& password) {
    // A login is a full message block with an empty user name in the header; the user, the
    // password's digest and a zero go in the body.
    Bytes message = Request(Command::kLogin, "", 0, kMessageBlockBytes);
    WriteLoginBody(message.data() + kHeaderBytes, {user, PasswordDigest(password), 0});
    return message;
  }

  static Bytes StartRequest(const std::string& name, uint32_t blocks) {
    // The block count rides in the header's value, and the remote name follows the header unpadded
    // and with no terminating zero, so the message length marks where the name ends.
    Bytes message = Request(Command::kStartUpload, "bob", blocks);
    message.insert(message.end(), name.begin(), name.end());
    return message;
  }

  static Bytes BlockRequest(uint32_t index, const std::string& data, const std::string& name) {
    // The index goes into the header value through BlockIndexHeaderValue and is repeated in the
    // record, so the handler can compare the two, as BadBlocksAreRefused checks.
    Bytes message = Request(Command::kSendBlock, "bob", BlockIndexHeaderValue(index), kBlockRequestBytes);
    BlockRecord record;
    record.index = index;
    record.length = static_cast<uint32_t>(data.size());
    std::copy(data.begin(), data.end(), record.data.begin());
    record.remoteName = name;
    WriteBlockRecord(message.data() + kHeaderBytes, record);
    return message;
  }

  RequestHandler::Result Send(const Bytes& message, uint32_t from = kClient) {
    return handler_.Handle(message.data(), message.size(), from);
  }

  static uint16_t ResultOf(const RequestHandler::Result& result) {
    const auto header = ReadHeader(result.reply.data(), result.reply.size());
    // 0xFFFF marks a reply too short to hold a header, so a missing header never matches the 0 or
    // 1 the tests expect.
    return header ? header->result : 0xFFFF;
  }

  // An ASSERT inside a helper returns only from the helper, so a failed login is recorded but the
  // calling test keeps running.
  void LogIn() { ASSERT_EQ(ResultOf(Send(LoginRequest("bob", "secret"))), 1); }

  std::string Url() {
    // The reply's result is not checked here; callers check the URL's shape themselves.
    const auto result = Send(Request(Command::kQueryUploadUrl, "bob"));
    return ReadNameField(result.reply.data() + kHeaderBytes, kBodyRoomBytes);
  }

  test::TempDir temp_{"mervo-server"};
  SqliteStore store_{temp_.File("users.sqlite"), temp_.File("forum.sqlite")};
  UserStore users_{store_};
  UploadStore uploads_{temp_.File("data"), store_};
  RequestHandler handler_{users_, uploads_, store_};
};

TEST_F(RequestHandlerTest, LoginAcceptsOnlyTheRightDigest) {
  struct Case {
    const char* user;
    const char* password;
    uint16_t expected;
  };
  // The cases are the right password, a password with different case, an unknown user and an empty
  // user name; only the first gets result 1, in both the body and the header.
  for (const Case c : {Case{"bob", "secret", 1}, Case{"bob", "Secret", 0}, Case{"eve", "secret", 0},
                       Case{"", "secret", 0}}) {
    const auto result = Send(LoginRequest(c.user, c.password));
    // Every login reply here, including each refusal, is a full message block.
    ASSERT_EQ(result.reply.size(), kMessageBlockBytes);
    EXPECT_EQ(ReadLoginReplyResult(result.reply.data() + kHeaderBytes), c.expected) << c.user << c.password;
    EXPECT_EQ(ResultOf(result), c.expected);
  }
}

TEST_F(RequestHandlerTest, RequestsNeedALoginFromTheSameAddress) {
  // Before any login the request is still answered, with result 0.
  EXPECT_EQ(ResultOf(Send(Request(Command::kCancelUpload, "bob"))), 0);
  LogIn();
  EXPECT_EQ(ResultOf(Send(Request(Command::kCancelUpload, "bob"))), 1);
  // After the login, the same user name from kStranger is refused, both for a cancel and for
  // starting an upload.
  EXPECT_EQ(ResultOf(Send(Request(Command::kCancelUpload, "bob"), kStranger)), 0);
  EXPECT_EQ(ResultOf(Send(StartRequest("Music\\mp3", 1), kStranger)), 0);
}

TEST_F(RequestHandlerTest, UploadCompletesWithANoticeAndAnAddress) {
  LogIn();
  EXPECT_EQ(ResultOf(Send(Request(Command::kQueryUploadUrl, "bob"))), 0) << "nothing uploaded yet";
  // The remote name is kind and extension joined by a backslash; lines below check that the stored
  // URL becomes /files/<kind>/... ending in the extension.
  ASSERT_EQ(ResultOf(Send(StartRequest("Music\\mp3", 3))), 1);
  const std::string full(1024, 'a');
  // Blocks may come in any order; the notice follows the last one missing.
  auto result = Send(BlockRequest(2, "tail", "Music\\mp3"));
  EXPECT_EQ(ResultOf(result), 1);
  // Block 2 is the short tail, which is allowed because it is the last index; there is no notice
  // yet, since blocks 0 and 1 are missing.
  EXPECT_FALSE(result.notification);
  EXPECT_EQ(ResultOf(Send(BlockRequest(0, full, "Music\\mp3"))), 1);
  result = Send(BlockRequest(1, std::string(1024, 'b'), "Music\\mp3"));
  EXPECT_EQ(ResultOf(result), 1);
  // Block 1 is the last one missing, so this reply carries the upload-done notice, addressed to
  // the client that sent the block.
  ASSERT_TRUE(result.notification);
  EXPECT_EQ(result.notification->command, Command::kUploadDone);
  EXPECT_EQ(result.notification->value, kUploadComplete);
  EXPECT_EQ(result.notification->address, kClient);

  const std::string url = Url();
  EXPECT_EQ(url.rfind("/files/Music/", 0), 0u) << url;
  EXPECT_EQ(url.substr(url.size() - 4), ".mp3");
  // The file is assembled by index, not by arrival order: 1024 'a', 1024 'b', then "tail", 2052
  // bytes in all.
  EXPECT_EQ(test::ReadFile(uploads_.PathOfUrl(url)), full + std::string(1024, 'b') + "tail");
  EXPECT_EQ(ResultOf(Send(BlockRequest(0, full, "Music\\mp3"))), 0) << "the upload is over";
}

TEST_F(RequestHandlerTest, AnAnnouncedNameCutShortIsCompletedByTheBlocks) {
  LogIn();
  // The announcement's name came split after "Mus" and was taken as complete.
  ASSERT_EQ(ResultOf(Send(StartRequest("Mus", 2))), 1);
  // The block's fuller name extends the announced prefix "Mus", so the upload is stored under
  // Music with the .mp3 extension.
  EXPECT_EQ(ResultOf(Send(BlockRequest(0, std::string(1024, 'a'), "Music\\mp3"))), 1);
  EXPECT_EQ(ResultOf(Send(BlockRequest(1, "z", "Music\\mp3"))), 1);
  const std::string url = Url();
  EXPECT_EQ(url.rfind("/files/Music/", 0), 0u) << url;
  EXPECT_EQ(url.substr(url.size() - 4), ".mp3");
  // Once a block is in, the name is fixed: another one is refused.
  ASSERT_EQ(ResultOf(Send(StartRequest("Pic", 2))), 1);
  // Block 0's "Pic\\png" completes the announced "Pic" and fixes the name, so block 1 with a
  // different extension is refused.
  EXPECT_EQ(ResultOf(Send(BlockRequest(0, std::string(1024, 'a'), "Pic\\png"))), 1);
  EXPECT_EQ(ResultOf(Send(BlockRequest(1, "z", "Pic\\gif"))), 0);
}

TEST_F(RequestHandlerTest, EmptyUploadIsCompleteAtOnce) {
  LogIn();
  // A zero-block upload has nothing to wait for, so the start reply itself carries the completion
  // notice and an empty file is stored.
  const auto result = Send(StartRequest("Pic\\png", 0));
  EXPECT_EQ(ResultOf(result), 1);
  ASSERT_TRUE(result.notification);
  EXPECT_EQ(result.notification->value, kUploadComplete);
  EXPECT_EQ(test::ReadFile(uploads_.PathOfUrl(Url())), "");
}

TEST_F(RequestHandlerTest, BadBlocksAreRefused) {
  LogIn();
  ASSERT_EQ(ResultOf(Send(StartRequest("Video\\wmv", 2))), 1);
  const std::string full(1024, 'x');
  // This begins as a valid block 0, and only its header value is then overwritten, so the header
  // and the record are the only things that disagree.
  Bytes bigEndianValue = BlockRequest(0, full, "Video\\wmv");
  WriteU32(bigEndianValue.data() + 43, 0x01000000);  // index 1 read the usual way round
  struct Case {
    const char* what;
    Bytes message;
  };
  // With two blocks announced: index 2 is out of range, the name differs from the announced one,
  // block 0 may not be short because it is not last, and the last block may not be empty.
  const Case cases[] = {
      {"index past the end", BlockRequest(2, "x", "Video\\wmv")},
      {"other remote name", BlockRequest(0, full, "Video\\avi")},
      {"short block that is not the last", BlockRequest(0, "x", "Video\\wmv")},
      {"empty last block", BlockRequest(1, "", "Video\\wmv")},
      {"header index differs from the record's", bigEndianValue},
  };
  for (const auto& c : cases) EXPECT_EQ(ResultOf(Send(c.message)), 0) << c.what;
  // A good block 0 is still taken after all the refusals, which shows a refused block leaves the
  // upload in progress.
  EXPECT_EQ(ResultOf(Send(BlockRequest(0, full, "Video\\wmv"))), 1);
}

TEST_F(RequestHandlerTest, CancelDropsTheUploadInProgress) {
  LogIn();
  ASSERT_EQ(ResultOf(Send(StartRequest("Music\\mp3", 2))), 1);
  EXPECT_EQ(ResultOf(Send(BlockRequest(0, std::string(1024, 'a'), "Music\\mp3"))), 1);
  EXPECT_EQ(ResultOf(Send(Request(Command::kCancelUpload, "bob"))), 1);
  // After the cancel the upload no longer exists, so the next block is refused and no partial file
  // is left in the incoming folder.
  EXPECT_EQ(ResultOf(Send(BlockRequest(1, "z", "Music\\mp3"))), 0);
  EXPECT_TRUE(std::filesystem::is_empty(temp_.File("data/incoming")));
}

TEST_F(RequestHandlerTest, RemoteNamesNeverLeaveTheDataFolder) {
  LogIn();
  for (const std::string name : {"..\\..\\..\\evil\\sh", "/tmp/evil", "Music\\..\\..\\x", "Pic\\p/../../q",
                                 "Music\\mp3\\..", "C:\\Windows\\exe"}) {
    ASSERT_EQ(ResultOf(Send(StartRequest(name, 1))), 1) << name;
    ASSERT_TRUE(Send(BlockRequest(0, "data", name)).notification) << name;
    const std::string url = Url();
    // weakly_canonical resolves any ".." left in the path, so a name that escaped would show up as
    // a different grandparent.
    const auto path = std::filesystem::weakly_canonical(uploads_.PathOfUrl(url));
    const auto data = std::filesystem::weakly_canonical(temp_.File("data"));
    EXPECT_EQ(path.parent_path().parent_path(), data) << name << " stored at " << path;
    EXPECT_EQ(test::ReadFile(path.string()), "data");
  }
  // A URL that climbs out of /files maps to an empty path rather than to a file outside the data
  // folder.
  EXPECT_EQ(uploads_.PathOfUrl("/files/../../etc/passwd"), "");
}

TEST_F(RequestHandlerTest, KeepAliveAndIdleSweep) {
  LogIn();
  const auto start = Store::Clock::now();
  // A keep-alive is a login command carrying kKeepAliveValue in the header's value; it counts only
  // from the address that logged in.
  const Bytes keepAlive = Request(Command::kLogin, "bob", kKeepAliveValue);
  EXPECT_FALSE(handler_.HandleKeepAlive(keepAlive.data(), keepAlive.size(), kStranger));
  EXPECT_TRUE(handler_.HandleKeepAlive(keepAlive.data(), keepAlive.size(), kClient));
  // A sweep at the login time with a 30 s limit finds nothing idle.
  EXPECT_TRUE(handler_.SweepIdle(start, std::chrono::seconds(30)).empty());

  // The keep-alive came moments after `start`, so 31 s later is past the 30 s limit; the session
  // is swept, with a not-logged-in notice for its address.
  const auto notices = handler_.SweepIdle(start + std::chrono::seconds(31), std::chrono::seconds(30));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].command, Command::kNotLoggedIn);
  EXPECT_EQ(notices[0].address, kClient);
  EXPECT_NE(notices[0].value, 2u) << "value 2 would be ignored by the client";
  // The swept session is gone, so requests and keep-alives from the client are refused until it
  // logs in again.
  EXPECT_EQ(ResultOf(Send(Request(Command::kCancelUpload, "bob"))), 0);
  EXPECT_FALSE(handler_.HandleKeepAlive(keepAlive.data(), keepAlive.size(), kClient));
}

TEST_F(RequestHandlerTest, MalformedRequestsGetNoReplyOrARefusal) {
  LogIn();
  Bytes wrongMagic = Request(Command::kCancelUpload, "bob");
  wrongMagic[0] = 'X';
  Bytes kindTwo = Request(Command::kCancelUpload, "bob");
  WriteU16(kindTwo.data() + 33, 2);
  // The remote name has a zero byte inside it; the explicit length 6 keeps the zero in the string.
  Bytes nameWithZero = StartRequest(std::string("Mu\0sic", 6), 1);
  Bytes truncatedBlock = BlockRequest(0, "x", "Music\\mp3");
  // Cut to 500 bytes, so the block record is incomplete.
  truncatedBlock.resize(500);
  // Messages that cannot be parsed at all get an empty reply: a wrong first byte, an unknown
  // command, or ten stray bytes. Well-framed but invalid requests, below, get a refusal with
  // result 0.
  EXPECT_TRUE(Send(wrongMagic).reply.empty());
  EXPECT_TRUE(Send(Request(static_cast<Command>(4242), "bob")).reply.empty());
  EXPECT_TRUE(Send(Bytes(10, 'M')).reply.empty());
  EXPECT_EQ(ResultOf(Send(kindTwo)), 0);
  EXPECT_EQ(ResultOf(Send(nameWithZero)), 0);
  EXPECT_EQ(ResultOf(Send(truncatedBlock)), 0);
  // A 100-byte name and a block count one above UploadStore::kMaxBlocks are both refused.
  EXPECT_EQ(ResultOf(Send(StartRequest(std::string(100, 'n'), 1))), 0);
  EXPECT_EQ(ResultOf(Send(StartRequest("Music\\mp3", UploadStore::kMaxBlocks + 1))), 0);
}

// Random and mutated requests, as a logged-in user and as a stranger: no crash, and nothing
// appears outside the data folder.
TEST_F(RequestHandlerTest, SurvivesRandomRequests) {
  LogIn();
  // A fixed seed makes the 4000 rounds repeat exactly, so a failure can be replayed.
  std::mt19937 random(8871);
  const Bytes seeds[] = {LoginRequest("bob", "secret"), StartRequest("Music\\mp3", 3),
                         BlockRequest(1, std::string(1024, 'q'), "Music\\mp3"),
                         BlockRequest(2, "end", "Music\\mp3"), Request(Command::kQueryUploadUrl, "bob"),
                         Request(Command::kCancelUpload, "bob")};
  for (int round = 0; round < 4000; ++round) {
    Bytes message = seeds[random() % std::size(seeds)];
    // Login seeds are slow to check; mutate them only now and then.
    if (message.size() == kMessageBlockBytes && round % 50 != 0) continue;
    const int flips = static_cast<int>(random() % 12);
    // Zero to eleven bytes are overwritten, all within the first 120 bytes or the whole message if
    // it is shorter; one time in four the message is then cut to a random length, possibly zero.
    for (int i = 0; i < flips; ++i) message[random() % std::min<size_t>(message.size(), 120)] = random();
    if (random() % 4 == 0) message.resize(random() % (message.size() + 1));
    // The sender is picked at random between the logged-in address and the stranger.
    const auto result = Send(message, random() % 2 ? kClient : kStranger);
    // Whatever the input, the reply is empty, a bare header or a full message block.
    EXPECT_TRUE(result.reply.empty() || result.reply.size() == kHeaderBytes ||
                result.reply.size() == kMessageBlockBytes);
  }
  // The database's own files (its log and index beside it) and the data folder, nothing else.
  for (const auto& entry : std::filesystem::directory_iterator(temp_.Path())) {
    const std::string name = entry.path().filename();
    EXPECT_TRUE(name == "data" || name.starts_with("users.sqlite") || name == "forum.sqlite")
        << entry.path();
  }
}

}  // namespace
}  // namespace mervo
