/*
 * Checks how the SQLite schema handles databases of other versions. A database rolled back by
 * dropping the newer tables and zeroing user_version must open, regain those tables and keep its
 * users. One marked with a higher version must be refused, with that version named in the error.
 * Exec edits a database file through its own raw SQLite connection, bypassing the store.
 */
#include "net/PasswordDigest.h"
#include "server/SqliteSchema.h"
#include "server/SqliteStore.h"
#include "server/UserStore.h"
#include "support/TempDir.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace mervo {
namespace {

void Exec(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// A database written before the schema had versions holds only the users table; opening it
// keeps the users and adds what is new.
TEST(SqliteSchema, AnUnversionedDatabaseKeepsItsUsers) {
  test::TempDir temp("mervo-schema");
  const std::string path = temp.File("users.sqlite");
  {
    std::string error;
    SqliteStore store(path, temp.File("forum.sqlite"));
    UserStore users(store);
    ASSERT_TRUE(store.Open(&error)) << error;
    ASSERT_TRUE(users.SetUser("bob", "secret", &error)) << error;
  }
  Exec(path,
       "DROP TABLE finished_uploads; DROP TABLE upload_blocks; DROP TABLE uploads_in_progress; "
       "DROP TABLE sessions; DROP TABLE web_sessions; PRAGMA user_version = 0");

  std::string error;
  SqliteStore store(path, temp.File("forum.sqlite"));
  ASSERT_TRUE(store.Open(&error)) << error;
  // AddFinished succeeding shows that the dropped finished_uploads table was created again.
  EXPECT_TRUE(store.AddFinished({"bob", "Music", "Music/1.mp3", {}, {}}));
  EXPECT_TRUE(UserStore(store).Verify("bob", PasswordDigest("secret")));
}

TEST(SqliteSchema, ADatabaseOfANewerServerIsRefused) {
  test::TempDir temp("mervo-schema");
  const std::string path = temp.File("users.sqlite");
  Exec(path, "CREATE TABLE later (x); PRAGMA user_version = 99");
  std::string error;
  // OpenServerDatabase signals the refusal with a null result and fills error.
  EXPECT_EQ(OpenServerDatabase(path, &error), nullptr);
  EXPECT_NE(error.find("version 99"), std::string::npos) << error;
}

}  // namespace
}  // namespace mervo
