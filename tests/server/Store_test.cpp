/*
 * Runs one set of behaviour tests against both store implementations, chosen by the test parameter
 * through a StorePlace: SQLite files in a temporary folder, or a fresh PostgreSQL database. Each
 * test gets store_ opened in SetUp and calls Open() for more connections to the same data. This
 * checks both that writes persist and that several servers working at once agree. Concurrent idle
 * sweeps, block marks and first-time migrations run on jthreads, which join at the end of their
 * block before the results are read. The PostgreSQL cases are skipped when no shared server is
 * running.
 */
#include "server/PostgresStore.h"
#include "server/SqliteStore.h"
#include "support/PostgresServer.h"
#include "support/TempDir.h"

#include <pqxx/pqxx>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <regex>
#include <thread>

namespace mervo {
namespace {

using std::chrono::milliseconds;
using std::chrono::system_clock;

// Where a store of one kind keeps its data; every Make gives another connection to the same
// data, as a restarted server or a second server would have.
class StorePlace {
 public:
  virtual ~StorePlace() = default;
  // Each call returns a new, unopened store over the same data; the caller opens it.
  virtual std::unique_ptr<Store> Make() = 0;
  // Why this kind cannot be tested here; empty when it can.
  virtual std::string Missing() { return {}; }
};

class SqlitePlace : public StorePlace {
 public:
  std::unique_ptr<Store> Make() override {
    // Both files sit in this place's temporary folder, so every store made here sees the same
    // data.
    return std::make_unique<SqliteStore>(temp_.File("users.sqlite"), temp_.File("forum.sqlite"));
  }

 private:
  test::TempDir temp_{"mervo-store"};
};

class PostgresPlace : public StorePlace {
 public:
  std::unique_ptr<Store> Make() override { return std::make_unique<PostgresStore>(conninfo_); }
  std::string Missing() override {
    auto& server = test::SharedPostgres();
    // A non-empty reason makes SetUp skip the test.
    return server.Running() ? std::string() : "no PostgreSQL server: " + server.Why();
  }
  const std::string& Conninfo() const { return conninfo_; }

 private:
  // The database is created once, when the place is built, so every Make connects to it. With no
  // server running, the conninfo stays empty and Missing skips the test before it is used.
  std::string conninfo_ =
      test::SharedPostgres().Running() ? test::SharedPostgres().NewDatabase() : "";
};

std::unique_ptr<StorePlace> MakePlace(const std::string& kind) {
  // Any kind other than "postgres" gets SQLite.
  if (kind == "postgres") return std::make_unique<PostgresPlace>();
  return std::make_unique<SqlitePlace>();
}

// The store's behaviour, the same whichever implementation keeps the data.
class StoreTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    // GTEST_SKIP in SetUp skips the test body, and store_ then stays null.
    if (const std::string missing = place_->Missing(); !missing.empty()) GTEST_SKIP() << missing;
    store_ = Open();
  }
  std::unique_ptr<Store> Open() {
    auto store = place_->Make();
    std::string error;
    // A failed Open is reported, but the store is still returned.
    EXPECT_TRUE(store->Open(&error)) << error;
    return store;
  }

  std::unique_ptr<StorePlace> place_ = MakePlace(GetParam());
  std::unique_ptr<Store> store_;
};

// A client's name is GBK, and salts and hashes are raw bytes: NULs and bytes above 0x7f must
// come back unchanged.
TEST_P(StoreTest, UsersKeepTheirBytesAndANameIsTakenOnce) {
  const std::string name = test::Gbk("张三");
  // The salt and hash hold a NUL and bytes above 0x7f; the explicit lengths 4 and 3 keep the
  // strings from ending at the NUL.
  const Store::UserRecord first{std::string("s\0\xff\x80", 4), 1000, std::string("\0h\xfe", 3)};
  std::string error;
  ASSERT_TRUE(store_->PutUser(name, first, false, &error)) << error;
  // The same name again, without the overwrite flag, fails and leaves the first record in place.
  EXPECT_FALSE(store_->PutUser(name, {"x", 1, "y"}, false, &error));
  EXPECT_EQ(error, "the name is taken");

  const auto found = store_->FindUser(name);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->salt, first.salt);
  EXPECT_EQ(found->iterations, 1000);
  EXPECT_EQ(found->hash, first.hash);
  EXPECT_FALSE(store_->FindUser("nobody"));
  // The first two bytes, one GBK character, are a different name and must not match.
  EXPECT_FALSE(store_->FindUser(name.substr(0, 2)));

  // With the overwrite flag set, the record is replaced, and a fresh connection sees the new hash.
  ASSERT_TRUE(store_->PutUser(name, {"salt2", 7, "hash2"}, true, &error)) << error;
  EXPECT_EQ(Open()->FindUser(name)->hash, "hash2");
}

TEST_P(StoreTest, FinishedUploadsNewestFirstAndPerOwner) {
  const std::string ann = test::Gbk("安");
  // The time has 123 ms in it, so the FindFinished check below shows that the store keeps
  // milliseconds.
  const auto when = system_clock::time_point(milliseconds(1700000000123));
  ASSERT_TRUE(store_->AddFinished({ann, "Music", "Music/1.mp3", when, {}}));
  ASSERT_TRUE(store_->AddFinished({"bob", "Video", "Video/2.avi", when + milliseconds(5), {}}));
  ASSERT_TRUE(store_->AddFinished({ann, "Pic", "Pic/3.jpg", when + milliseconds(9), {}}));
  EXPECT_FALSE(store_->AddFinished({"bob", "Music", "Music/1.mp3", when, {}}))
      << "a stored name is recorded once";

  // Ordered newest first: Pic at +9 ms, then Video at +5 ms; a limit above the count returns all
  // three.
  const auto recent = store_->RecentFinished(2);
  ASSERT_EQ(recent.size(), 2u);
  EXPECT_EQ(recent[0].storedName, "Pic/3.jpg");
  EXPECT_EQ(recent[1].storedName, "Video/2.avi");
  EXPECT_EQ(store_->RecentFinished(10).size(), 3u);

  const auto found = Open()->FindFinished("Music/1.mp3");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->owner, ann);
  EXPECT_EQ(found->kind, "Music");
  EXPECT_EQ(found->time, when);
  EXPECT_FALSE(store_->FindFinished("Music/9.mp3"));
  // LastFinishedOf is per owner, so the other owner's later upload at +5 ms does not count.
  EXPECT_EQ(store_->LastFinishedOf(ann)->storedName, "Pic/3.jpg");
  EXPECT_FALSE(store_->LastFinishedOf("carl"));
}

// A video's picture must be the same owner's upload.
TEST_P(StoreTest, AVideoTakesOnlyItsOwnersPicture) {
  ASSERT_TRUE(store_->AddFinished({"bob", "Video", "Video/1.avi", {}, {}}));
  ASSERT_TRUE(store_->AddFinished({"bob", "Pic", "Pic/2.jpg", {}, {}}));
  ASSERT_TRUE(store_->AddFinished({"ann", "Pic", "Pic/3.jpg", {}, {}}));
  ASSERT_TRUE(store_->AddFinished({"bob", "Music", "Music/4.mp3", {}, {}}));

  // Refused cases: a picture of another owner, a target that is not a video, and a video that does
  // not exist; the picture stays empty.
  EXPECT_FALSE(store_->SetVideoPicture("Video/1.avi", "Pic/3.jpg"));
  EXPECT_FALSE(store_->SetVideoPicture("Music/4.mp3", "Pic/2.jpg"));
  EXPECT_FALSE(store_->SetVideoPicture("Video/9.avi", "Pic/2.jpg"));
  EXPECT_EQ(store_->FindFinished("Video/1.avi")->picture, "");
  EXPECT_TRUE(store_->SetVideoPicture("Video/1.avi", "Pic/2.jpg"));
  EXPECT_EQ(store_->FindFinished("Video/1.avi")->picture, "Pic/2.jpg");
}

TEST_P(StoreTest, TheForumKeepsTopicsAndReplies) {
  const auto first = store_->AddTopic("ann", "你好", "first <b>text</b>");
  const auto second = store_->AddTopic("bob", "second", "");
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  EXPECT_TRUE(store_->AddReply(*first, "bob", "a reply"));
  EXPECT_TRUE(store_->AddReply(*first, "carl", "another"));
  // An id past both topics has no topic, so the reply fails.
  EXPECT_FALSE(store_->AddReply(*second + 100, "bob", "to no topic"));

  // Topics come newest first, so the second topic is at index 0; the text is kept raw, markup
  // included.
  const auto topics = Open()->Topics();
  ASSERT_EQ(topics.size(), 2u);
  EXPECT_EQ(topics[0].id, *second);
  EXPECT_EQ(topics[1].title, "你好");
  EXPECT_EQ(topics[1].text, "first <b>text</b>");
  // The time comes back as text in "YYYY-MM-DD hh:mm:ss" form.
  EXPECT_TRUE(std::regex_match(topics[1].time,
                               std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")))
      << topics[1].time;
  EXPECT_EQ(store_->Topic(*first)->author, "ann");
  EXPECT_FALSE(store_->Topic(*second + 100));

  const auto replies = store_->Replies(*first);
  ASSERT_EQ(replies.size(), 2u);
  // Replies come oldest first.
  EXPECT_EQ(replies[0].author, "bob");
  EXPECT_EQ(replies[1].text, "another");
  EXPECT_TRUE(store_->Replies(*second).empty());
}

// A session counts only from the address it logged in from; an idle one is taken by exactly one
// of any number of servers sweeping at once.
TEST_P(StoreTest, SessionsAnswerTheirAddressAndIdleOnesAreTakenOnce) {
  using std::chrono::seconds;
  const auto t0 = system_clock::time_point(milliseconds(1700000000000));
  const std::string zhang = "张三";
  // A session is the pair of user and address; StartSession at t0 records it as heard at t0.
  ASSERT_TRUE(store_->StartSession({zhang, 7}, t0));
  EXPECT_TRUE(store_->TouchSession({zhang, 7}, t0 + seconds(20)));
  EXPECT_FALSE(store_->TouchSession({zhang, 8}, t0 + seconds(20))) << "another address";
  EXPECT_FALSE(store_->TouchSession({"carl", 7}, t0 + seconds(20))) << "never logged in";
  // A touch dated earlier than the last one is still accepted.
  EXPECT_TRUE(store_->TouchSession({zhang, 7}, t0 + seconds(5))) << "a late keep-alive";
  // Touches moments apart still answer for the address they came from.
  EXPECT_TRUE(store_->TouchSession({zhang, 7}, t0 + seconds(20) + milliseconds(60)));
  // The last touch was at t0 + 20.06 s, so a sweep with cut-off t0 + 20 s finds nothing.
  EXPECT_TRUE(store_->TakeIdleSessions(t0 + seconds(20)).empty());
  EXPECT_FALSE(store_->TouchSession({zhang, 8}, t0 + seconds(20) + milliseconds(60)));

  constexpr int kIdle = 40;
  for (int i = 0; i < kIdle; ++i)
    ASSERT_TRUE(store_->StartSession({"user" + std::to_string(i), 100u + i}, t0));
  EXPECT_TRUE(store_->TakeIdleSessions(t0).empty()) << "heard at the cut-off is not idle";
  std::vector<std::unique_ptr<Store>> servers;
  // Four more connections sweep at once with cut-off t0 + 10 s: the forty users heard at t0 are
  // idle, and the one heard at t0 + 20.06 s is not.
  for (int i = 0; i < 4; ++i) servers.push_back(Open());
  std::vector<std::vector<Store::Session>> taken(servers.size());
  {
    std::vector<std::jthread> sweeps;
    for (size_t i = 0; i < servers.size(); ++i)
      sweeps.emplace_back([&, i] { taken[i] = servers[i]->TakeIdleSessions(t0 + seconds(10)); });
  }
  std::map<std::string, uint32_t> gone;
  for (const auto& sweep : taken)
    for (const auto& session : sweep)
      EXPECT_TRUE(gone.emplace(session.user, session.address).second) << session.user;
  ASSERT_EQ(gone.size(), size_t{kIdle}) << zhang << " was heard after the cut-off";
  // A taken session keeps its address: user3 started at 100 + 3.
  EXPECT_EQ(gone["user3"], 103u);
  // A taken session is gone, so its touch fails, while the session never taken still answers.
  EXPECT_FALSE(store_->TouchSession({"user3", 103}, t0 + seconds(20)));
  EXPECT_TRUE(store_->TouchSession({zhang, 7}, t0 + seconds(21)));

  // Starting the same user from address 8 replaces the session at address 7.
  ASSERT_TRUE(store_->StartSession({zhang, 8}, t0 + seconds(30))) << "a login moves it";
  EXPECT_FALSE(store_->TouchSession({zhang, 7}, t0 + seconds(30)));
  EXPECT_TRUE(Open()->TouchSession({zhang, 8}, t0 + seconds(30)));
}

TEST_P(StoreTest, WebSessionsLastTheirLifetime) {
  using std::chrono::hours;
  const auto t0 = system_clock::time_point(milliseconds(1700000000000));
  // The last argument, here and in WebSessionUser, is the earliest start still valid: k1, started
  // at t0, counts with a cut-off of t0 - 1 h but not with t0 + 1 ms.
  ASSERT_TRUE(store_->StartWebSession("k1", "张三", t0, t0 - hours(24)));
  EXPECT_EQ(Open()->WebSessionUser("k1", t0 - hours(1)).value_or(""), "张三");
  EXPECT_FALSE(store_->WebSessionUser("k2", t0 - hours(1)));
  EXPECT_FALSE(store_->WebSessionUser("k1", t0 + milliseconds(1))) << "started too long ago";
  // Starting k2 with cut-off t0 + 24 h deletes k1, which started at t0, so even an old cut-off no
  // longer finds it.
  ASSERT_TRUE(store_->StartWebSession("k2", "bob", t0 + hours(48), t0 + hours(24)));
  EXPECT_FALSE(store_->WebSessionUser("k1", t0 - hours(1))) << "gone, not just hidden";
  EXPECT_EQ(store_->WebSessionUser("k2", t0).value_or(""), "bob");
}

// Blocks of one upload noted by several servers at once: each counts once, and exactly one
// server is told the last one is in.
TEST_P(StoreTest, UploadsInProgressCountEachBlockOnceAndEndOnce) {
  using Mark = Store::BlockMark;
  const std::string owner = test::Gbk("张三");
  // The announced names lack their last letter; RenameUpload may change them only while no block
  // has been marked.
  const Store::Upload first{"a1", "Music\\mp", "Music/a1.mp", 3};
  std::optional<Store::Upload> replaced;
  ASSERT_TRUE(store_->BeginUpload(owner, first, &replaced));
  EXPECT_FALSE(replaced);
  Store::Upload renamed = first;
  renamed.remoteName = "Music\\mp3";
  renamed.storedName = "Music/a1.mp3";
  EXPECT_TRUE(store_->RenameUpload(owner, renamed));
  EXPECT_EQ(Open()->FindUpload(owner)->storedName, "Music/a1.mp3");
  // Block 2 of 3 is marked but is not the last, since blocks 0 and 1 are missing.
  EXPECT_EQ(store_->MarkBlock("a1", 2), Mark::kMarked);
  EXPECT_EQ(store_->MarkBlock("a1", 2), Mark::kMarked) << "a block sent again";
  EXPECT_FALSE(store_->RenameUpload(owner, first)) << "a block is in";
  EXPECT_EQ(store_->FindUpload(owner)->remoteName, "Music\\mp3");
  // An unknown upload id answers kGone.
  EXPECT_EQ(store_->MarkBlock("zz", 0), Mark::kGone);

  constexpr uint32_t kBlocks = 60;
  const Store::Upload second{"b2", "Pic\\jpg", "Pic/b2.jpg", kBlocks};
  // An owner holds one upload at a time: beginning another hands back the replaced one and drops
  // its id and blocks.
  ASSERT_TRUE(store_->BeginUpload(owner, second, &replaced));
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->id, "a1");
  EXPECT_EQ(replaced->blockCount, 3u);
  EXPECT_EQ(store_->MarkBlock("a1", 0), Mark::kGone) << "replaced";
  EXPECT_EQ(store_->UploadIds(), std::vector<std::string>{"b2"});

  std::vector<std::unique_ptr<Store>> servers;
  for (int i = 0; i < 4; ++i) servers.push_back(Open());
  std::atomic<int> last = 0;
  {
    std::vector<std::jthread> senders;
    // Servers with even i mark the even blocks and those with odd i the odd ones, so each of the
    // 60 blocks is marked by two servers; of all 120 marks, only one may return kLast.
    for (size_t i = 0; i < servers.size(); ++i)
      senders.emplace_back([&, i] {
        // Every block twice, by two servers.
        for (uint32_t block = i % 2; block < kBlocks; block += 2)
          if (servers[i]->MarkBlock("b2", block) == Mark::kLast) ++last;
      });
  }
  EXPECT_EQ(last, 1);
  // Ending with an id that is not the owner's upload fails; an empty id ends whatever upload the
  // owner has and returns it.
  EXPECT_FALSE(store_->EndUpload(owner, "a1"));
  EXPECT_EQ(store_->EndUpload(owner, "").value_or(Store::Upload{}).id, "b2");
  EXPECT_FALSE(store_->FindUpload(owner));
  // The non-empty fallback makes a failed UploadIds fail the check instead of passing as empty.
  EXPECT_TRUE(store_->UploadIds().value_or(std::vector<std::string>{"?"}).empty());
}

// Servers started together over one new database each migrate it; the steps run once.
TEST_P(StoreTest, StoresOpenedTogetherAgreeAndAreHealthy) {
  std::vector<std::unique_ptr<Store>> stores;
  // Four unopened stores over one fresh database open at once, so any migration steps run
  // concurrently.
  for (int i = 0; i < 4; ++i) stores.push_back(place_->Make());
  std::vector<std::string> errors(stores.size());
  // int rather than bool, since vector<bool> packs bits and concurrent writes to neighbouring
  // elements would race.
  std::vector<int> opened(stores.size());
  {
    std::vector<std::jthread> threads;
    for (size_t i = 0; i < stores.size(); ++i)
      threads.emplace_back([&, i] { opened[i] = stores[i]->Open(&errors[i]); });
  }
  std::string error;
  for (size_t i = 0; i < stores.size(); ++i) {
    EXPECT_TRUE(opened[i]) << errors[i];
    EXPECT_TRUE(stores[i]->Healthy(&error)) << error;
  }
  ASSERT_TRUE(stores[0]->PutUser("ann", {"s", 1, "h"}, false, &error)) << error;
  // A user written through one store is visible through another.
  EXPECT_TRUE(stores[3]->FindUser("ann"));
}

// The name generator makes the parameter the test-name suffix, as in StoreTest.Name/sqlite.
INSTANTIATE_TEST_SUITE_P(Implementations, StoreTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

// A database written by a newer server is refused rather than guessed at.
TEST(PostgresStore, ADatabaseOfANewerServerIsRefused) {
  MERVO_REQUIRE_POSTGRES(test::SharedPostgres());
  const std::string conninfo = test::SharedPostgres().NewDatabase();
  std::string error;
  // A first Open creates the schema and its version row; the version is then raised to 99
  // directly, bypassing the store.
  ASSERT_TRUE(PostgresStore(conninfo).Open(&error)) << error;
  {
    pqxx::connection connection(conninfo);
    pqxx::work work(connection);
    work.exec_params("UPDATE schema_version SET version = $1", 99);
    work.commit();
  }
  EXPECT_FALSE(PostgresStore(conninfo).Open(&error));
  EXPECT_NE(error.find("version 99"), std::string::npos) << error;
}

// A conninfo may hold a password; no message may repeat it.
TEST(PostgresStore, AnUnreachableServerIsReportedWithoutThePassword) {
  // The socket directory does not exist, so connecting fails, and connect_timeout bounds the wait.
  PostgresStore store("host=/nonexistent/mervo port=1 user=m password=s3cret connect_timeout=2");
  std::string opening, checking;
  EXPECT_FALSE(store.Open(&opening));
  EXPECT_NE(opening.find("cannot reach the PostgreSQL store"), std::string::npos) << opening;
  EXPECT_FALSE(store.Healthy(&checking));
  // On an unreachable store, FindUser reports no user.
  EXPECT_FALSE(store.FindUser("bob"));
  for (const std::string& message : {opening, checking})
    EXPECT_EQ(message.find("s3cret"), std::string::npos) << message;
}

}  // namespace
}  // namespace mervo
