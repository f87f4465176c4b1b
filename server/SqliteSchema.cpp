#include "server/SqliteSchema.h"

#include <sqlite3.h>

#include <iterator>

namespace mervo {
namespace {

constexpr int kBusyTimeoutMs = 5000;

// Step N brings a database of version N to version N + 1. Steps are only ever appended.
constexpr const char* kSteps[] = {
    // Version 1: the users, as the server has always kept them (a database of a server older
    // than the versioning already holds this table).
    "CREATE TABLE IF NOT EXISTS users (name TEXT PRIMARY KEY NOT NULL, "
    "salt BLOB NOT NULL, iterations INTEGER NOT NULL, hash BLOB NOT NULL)",
    // Version 2: finished uploads, so that the site lists them across restarts. The owner is
    // the user's name as the users table has it (UTF-8); the stored name is "folder/id.extension"
    // under the data folder; the time is in milliseconds since 1970; a video's picture is the
    // stored name of the picture uploaded with it.
    "CREATE TABLE finished_uploads (id INTEGER PRIMARY KEY, owner BLOB NOT NULL, "
    "kind TEXT NOT NULL, stored_name TEXT NOT NULL UNIQUE, time_ms INTEGER NOT NULL, "
    "picture TEXT NOT NULL DEFAULT '');"
    "CREATE INDEX finished_uploads_owner ON finished_uploads (owner, id)",
    // Version 3: what a server used to hold in memory. Client sessions (address in network
    // order, last heard in milliseconds since 1970); web sessions by a digest of their cookie;
    // uploads in progress with one row per received block, so that a restarted server goes on
    // with them.
    "CREATE TABLE sessions (name TEXT PRIMARY KEY NOT NULL, address INTEGER NOT NULL, "
    "last_heard_ms INTEGER NOT NULL);"
    "CREATE INDEX sessions_last_heard ON sessions (last_heard_ms);"
    "CREATE TABLE web_sessions (key TEXT PRIMARY KEY NOT NULL, name TEXT NOT NULL, "
    "started_ms INTEGER NOT NULL);"
    "CREATE INDEX web_sessions_started ON web_sessions (started_ms);"
    "CREATE TABLE uploads_in_progress (id TEXT PRIMARY KEY NOT NULL, owner BLOB NOT NULL UNIQUE, "
    "remote_name BLOB NOT NULL, stored_name TEXT NOT NULL, block_count INTEGER NOT NULL, "
    "missing INTEGER NOT NULL);"
    "CREATE TABLE upload_blocks (upload_id TEXT NOT NULL "
    "REFERENCES uploads_in_progress (id) ON DELETE CASCADE, idx INTEGER NOT NULL, "
    "PRIMARY KEY (upload_id, idx)) WITHOUT ROWID",
};
constexpr int kNewestVersion = static_cast<int>(std::size(kSteps));

bool Exec(sqlite3* db, const std::string& sql, std::string* error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
  *error = message ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return false;
}

int UserVersion(sqlite3* db) {
  sqlite3_stmt* statement = nullptr;
  int version = -1;
  if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW)
    version = sqlite3_column_int(statement, 0);
  sqlite3_finalize(statement);
  return version;
}

}  // namespace

int NewestSchemaVersion() { return kNewestVersion; }

bool MigrateSqlite(sqlite3* db, std::string* error) {
  // The write lock is taken before the version is read, so two servers opening one new file
  // do not both run a step.
  if (!Exec(db, "BEGIN IMMEDIATE", error)) return false;
  const int version = UserVersion(db);
  bool ok = version >= 0;
  if (!ok) *error = "cannot read the database version";
  if (ok && version > kNewestVersion) {
    *error = "the database is of version " + std::to_string(version) +
             ", newer than this server knows (" + std::to_string(kNewestVersion) + ")";
    ok = false;
  }
  for (int step = version; ok && step < kNewestVersion; ++step)
    ok = Exec(db, kSteps[step], error);
  if (ok && version < kNewestVersion)
    ok = Exec(db, "PRAGMA user_version = " + std::to_string(kNewestVersion), error);
  std::string ignored;
  if (!ok) {
    Exec(db, "ROLLBACK", &ignored);
    return false;
  }
  return Exec(db, "COMMIT", error);
}

sqlite3* OpenServerDatabase(const std::string& path, std::string* error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    *error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // Every block of an upload is a write: the write-ahead log without a sync per commit keeps
  // that cheap and loses nothing when the server stops, only when the machine does.
  std::string reason;
  if (!Exec(db, "PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL",
            &reason) ||
      !MigrateSqlite(db, &reason)) {
    *error = "cannot prepare " + path + ": " + reason;
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

}  // namespace mervo
