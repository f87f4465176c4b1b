/*
 * Implements the Store on two SQLite connections. db_ is opened and migrated by
 * OpenServerDatabase; it holds users, client and web sessions, uploads in progress with their
 * block rows, and finished uploads. forum_ holds topics and replies. Open must succeed first;
 * while a connection is null, Prepare gives an empty handle and methods report failure or nothing
 * found. Each public method holds mutex_ throughout, so statements cached by connection and SQL
 * are never used by two threads at once.
 */
#include "server/SqliteStore.h"

#include "server/SqliteSchema.h"

#include <sqlite3.h>

#include <memory>

namespace mervo {
namespace {

using std::chrono::milliseconds;
using std::chrono::system_clock;

// Each ends with a space so that the WHERE or ORDER BY clause the queries append joins onto the
// column list.
constexpr char kFinishedColumns[] =
    "SELECT owner, kind, stored_name, time_ms, picture FROM finished_uploads ";
constexpr char kUploadColumns[] =
    "SELECT id, remote_name, stored_name, block_count FROM uploads_in_progress ";

// SQLITE_TRANSIENT makes SQLite copy the bytes at bind time, so the viewed string need not outlive
// the step.
void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                    SQLITE_TRANSIENT);
}

void BindBlob(sqlite3_stmt* statement, int index, std::string_view bytes) {
  sqlite3_bind_blob(statement, index, bytes.data(), static_cast<int>(bytes.size()),
                    SQLITE_TRANSIENT);
}

// Reads any column as raw bytes, text included. The blob pointer is fetched before the byte count,
// and a NULL value gives an empty string.
std::string Column(sqlite3_stmt* statement, int column) {
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
  return bytes ? std::string(bytes, sqlite3_column_bytes(statement, column)) : std::string();
}

// The forum tables are created when absent and are not versioned. A post's time is the text that
// CURRENT_TIMESTAMP gives.
sqlite3* OpenForum(const std::string& path, std::string* error) {
  sqlite3* db = nullptr;
  char* message = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK ||
      sqlite3_exec(db,
                   "CREATE TABLE IF NOT EXISTS topics (id INTEGER PRIMARY KEY, author TEXT, "
                   "title TEXT, text TEXT, time TEXT DEFAULT CURRENT_TIMESTAMP);"
                   "CREATE TABLE IF NOT EXISTS replies (id INTEGER PRIMARY KEY, topic INTEGER, "
                   "author TEXT, text TEXT, time TEXT DEFAULT CURRENT_TIMESTAMP);",
                   nullptr, nullptr, &message) != SQLITE_OK) {
    *error = "cannot prepare " + path + ": " +
             (message ? message : db ? sqlite3_errmsg(db) : "out of memory");
    // A failed sqlite3_open can still hand back a connection, so db is closed here too; closing a
    // null one does nothing.
    sqlite3_free(message);
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

}  // namespace

SqliteStore::SqliteStore(std::string databasePath, std::string forumPath)
    : databasePath_(std::move(databasePath)), forumPath_(std::move(forumPath)) {}

// Brings a cached statement back to a fresh state, with its bindings cleared, so the next user of
// the same SQL starts clean.
void SqliteStore::ResetStatement::operator()(sqlite3_stmt* statement) const {
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
}

// The cache entry is made on first use and keeps ownership of the pointer. If preparing fails, the
// entry stays null and the next call with the same SQL tries again.
SqliteStore::Statement SqliteStore::Prepare(sqlite3* db, const std::string& sql) {
  if (!db) return Statement();
  auto& statement = statements_[{db, sql}];
  if (!statement) sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
  return Statement(statement);
}

SqliteStore::~SqliteStore() {
  // Statements are finalized before their connections close, since SQLite does not close a
  // connection that still has unfinalized statements.
  for (const auto& [key, statement] : statements_) sqlite3_finalize(statement);
  sqlite3_close(db_);
  sqlite3_close(forum_);
}

bool SqliteStore::Open(std::string* error) {
  std::lock_guard lock(mutex_);
  db_ = OpenServerDatabase(databasePath_, error);
  // The forum is opened only after the server database, so error holds the reason of whichever
  // failed first.
  if (db_) forum_ = OpenForum(forumPath_, error);
  return db_ && forum_;
}

bool SqliteStore::PutUser(std::string_view name, const UserRecord& record, bool replace,
                          std::string* error) {
  std::lock_guard lock(mutex_);
  // With replace, an existing user gets the new salt, iterations and hash. Without it, a taken
  // name breaks the primary key and the step returns SQLITE_CONSTRAINT.
  auto statement = Prepare(db_, replace ? "INSERT INTO users (name, salt, iterations, hash) "
                                          "VALUES (?, ?, ?, ?) ON CONFLICT(name) DO UPDATE SET "
                                          "salt = excluded.salt, iterations = "
                                          "excluded.iterations, hash = excluded.hash"
                                        : "INSERT INTO users (name, salt, iterations, hash) "
                                          "VALUES (?, ?, ?, ?)");
  if (!statement) {
    *error = db_ ? sqlite3_errmsg(db_) : "no database";
    return false;
  }
  BindText(statement.get(), 1, name);
  BindBlob(statement.get(), 2, record.salt);
  sqlite3_bind_int(statement.get(), 3, record.iterations);
  BindBlob(statement.get(), 4, record.hash);
  if (const int step = sqlite3_step(statement.get()); step != SQLITE_DONE) {
    *error = step == SQLITE_CONSTRAINT ? "the name is taken" : sqlite3_errmsg(db_);
    return false;
  }
  return true;
}

std::optional<Store::UserRecord> SqliteStore::FindUser(std::string_view name) {
  std::lock_guard lock(mutex_);
  auto statement = Prepare(db_, "SELECT salt, iterations, hash FROM users WHERE name = ?");
  if (!statement) return std::nullopt;
  BindText(statement.get(), 1, name);
  if (sqlite3_step(statement.get()) != SQLITE_ROW) return std::nullopt;
  return UserRecord{Column(statement.get(), 0), sqlite3_column_int(statement.get(), 1),
                    Column(statement.get(), 2)};
}

bool SqliteStore::StartSession(const Session& session, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto statement = Prepare(db_,
                           "INSERT INTO sessions (name, address, last_heard_ms) VALUES (?, ?, ?) "
                           "ON CONFLICT(name) DO UPDATE SET address = excluded.address, "
                           "last_heard_ms = excluded.last_heard_ms");
  if (!statement) return false;
  BindText(statement.get(), 1, session.user);
  // The address is bound as a 64-bit integer. A value at or above 2^31 is then stored as the same
  // positive number and reads back unchanged through the uint32_t cast in TakeIdleSessions.
  sqlite3_bind_int64(statement.get(), 2, session.address);
  sqlite3_bind_int64(statement.get(), 3, MillisecondsOf(now));
  return sqlite3_step(statement.get()) == SQLITE_DONE;
}

bool SqliteStore::TouchSession(const Session& session, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto heard = Prepare(db_, "SELECT last_heard_ms FROM sessions WHERE name = ? AND address = ?");
  // max keeps a later time that another connection may have written meanwhile, so the last-heard
  // time never moves back.
  auto touch = Prepare(db_,
                       "UPDATE sessions SET last_heard_ms = max(last_heard_ms, ?) "
                       "WHERE name = ? AND address = ?");
  if (!heard || !touch) return false;
  BindText(heard.get(), 1, session.user);
  sqlite3_bind_int64(heard.get(), 2, session.address);
  if (sqlite3_step(heard.get()) != SQLITE_ROW) return false;
  // A session already touched within kTouchResolution of now counts as heard without a write, so
  // frequent keep-alives cost one read each.
  if (sqlite3_column_int64(heard.get(), 0) >= MillisecondsOf(now - kTouchResolution)) return true;
  // The read statement is reset before the update, so it is no longer in progress while the write
  // runs.
  heard.reset();
  sqlite3_bind_int64(touch.get(), 1, MillisecondsOf(now));
  BindText(touch.get(), 2, session.user);
  sqlite3_bind_int64(touch.get(), 3, session.address);
  // Exactly one changed row is required. If the session was swept, or logged in from another
  // address, between the read and the update, the touch fails.
  return sqlite3_step(touch.get()) == SQLITE_DONE && sqlite3_changes(db_) == 1;
}

std::vector<Store::Session> SqliteStore::TakeIdleSessions(Clock::time_point cutoff) {
  std::lock_guard lock(mutex_);
  // DELETE with RETURNING removes and reports the rows in one statement, so each idle session is
  // returned only by the delete that removed it. A session heard exactly at the cutoff stays.
  auto statement =
      Prepare(db_, "DELETE FROM sessions WHERE last_heard_ms < ? RETURNING name, address");
  std::vector<Session> idle;
  if (!statement) return idle;
  sqlite3_bind_int64(statement.get(), 1, MillisecondsOf(cutoff));
  while (sqlite3_step(statement.get()) == SQLITE_ROW)
    idle.push_back({Column(statement.get(), 0),
                    static_cast<uint32_t>(sqlite3_column_int64(statement.get(), 1))});
  return idle;
}

bool SqliteStore::StartWebSession(std::string_view key, std::string_view user,
                                  Clock::time_point now, Clock::time_point expiredBefore) {
  std::lock_guard lock(mutex_);
  // Each new web session first purges those started before expiredBefore. Until that purge,
  // WebSessionUser skips expired rows through its own cutoff.
  auto expired = Prepare(db_, "DELETE FROM web_sessions WHERE started_ms < ?");
  auto statement =
      Prepare(db_, "INSERT INTO web_sessions (key, name, started_ms) VALUES (?, ?, ?)");
  if (!expired || !statement) return false;
  sqlite3_bind_int64(expired.get(), 1, MillisecondsOf(expiredBefore));
  BindText(statement.get(), 1, key);
  BindText(statement.get(), 2, user);
  sqlite3_bind_int64(statement.get(), 3, MillisecondsOf(now));
  // The key is the primary key, so a repeated key makes the insert fail and the method return
  // false.
  return sqlite3_step(expired.get()) == SQLITE_DONE && sqlite3_step(statement.get()) == SQLITE_DONE;
}

std::optional<std::string> SqliteStore::WebSessionUser(std::string_view key,
                                                       Clock::time_point expiredBefore) {
  std::lock_guard lock(mutex_);
  auto statement = Prepare(db_, "SELECT name FROM web_sessions WHERE key = ? AND started_ms >= ?");
  if (!statement) return std::nullopt;
  BindText(statement.get(), 1, key);
  sqlite3_bind_int64(statement.get(), 2, MillisecondsOf(expiredBefore));
  if (sqlite3_step(statement.get()) != SQLITE_ROW) return std::nullopt;
  return Column(statement.get(), 0);
}

// The caller must already hold mutex_; FindUpload, BeginUpload and EndUpload lock it and then call
// this, since a std::mutex cannot be locked twice by one thread. owner is UNIQUE in the table, so
// at most one row matches.
std::optional<Store::Upload> SqliteStore::FindUploadLocked(std::string_view owner) {
  auto statement = Prepare(db_, std::string(kUploadColumns) + "WHERE owner = ?");
  if (!statement) return std::nullopt;
  BindBlob(statement.get(), 1, owner);
  if (sqlite3_step(statement.get()) != SQLITE_ROW) return std::nullopt;
  return Upload{Column(statement.get(), 0), Column(statement.get(), 1), Column(statement.get(), 2),
                static_cast<uint32_t>(sqlite3_column_int64(statement.get(), 3))};
}

std::optional<Store::Upload> SqliteStore::FindUpload(std::string_view owner) {
  std::lock_guard lock(mutex_);
  return FindUploadLocked(owner);
}

bool SqliteStore::BeginUpload(std::string_view owner, const Upload& upload,
                              std::optional<Upload>* replaced) {
  std::lock_guard lock(mutex_);
  *replaced = FindUploadLocked(owner);
  // The earlier upload, already copied into replaced, is deleted here. Its block rows go with it
  // through ON DELETE CASCADE, which OpenServerDatabase enables with foreign_keys.
  auto remove = Prepare(db_, "DELETE FROM uploads_in_progress WHERE owner = ?");
  auto insert = Prepare(db_,
                        "INSERT INTO uploads_in_progress (id, owner, remote_name, stored_name, "
                        "block_count, missing) VALUES (?, ?, ?, ?, ?, ?)");
  if (!remove || !insert) return false;
  BindBlob(remove.get(), 1, owner);
  BindText(insert.get(), 1, upload.id);
  BindBlob(insert.get(), 2, owner);
  BindBlob(insert.get(), 3, upload.remoteName);
  BindText(insert.get(), 4, upload.storedName);
  sqlite3_bind_int64(insert.get(), 5, upload.blockCount);
  // missing starts at the block count, and MarkBlock counts it down to zero.
  sqlite3_bind_int64(insert.get(), 6, upload.blockCount);
  return sqlite3_step(remove.get()) == SQLITE_DONE && sqlite3_step(insert.get()) == SQLITE_DONE;
}

bool SqliteStore::RenameUpload(std::string_view owner, const Upload& renamed) {
  std::lock_guard lock(mutex_);
  // Renaming works only while no block has been counted. With block_count 4, one marked block
  // leaves missing at 3, the update matches no row, and the call returns false.
  auto statement = Prepare(db_,
                           "UPDATE uploads_in_progress SET remote_name = ?, stored_name = ? "
                           "WHERE owner = ? AND id = ? AND missing = block_count");
  if (!statement) return false;
  BindBlob(statement.get(), 1, renamed.remoteName);
  BindText(statement.get(), 2, renamed.storedName);
  BindBlob(statement.get(), 3, owner);
  BindText(statement.get(), 4, renamed.id);
  return sqlite3_step(statement.get()) == SQLITE_DONE && sqlite3_changes(db_) == 1;
}

Store::BlockMark SqliteStore::MarkBlock(std::string_view id, uint32_t index) {
  std::lock_guard lock(mutex_);
  // BEGIN IMMEDIATE takes the write lock at once, so no other writer comes between the block
  // insert and the decrement.
  auto begin = Prepare(db_, "BEGIN IMMEDIATE");
  auto mark = Prepare(db_, "INSERT OR IGNORE INTO upload_blocks (upload_id, idx) VALUES (?, ?)");
  auto count = Prepare(db_,
                       "UPDATE uploads_in_progress SET missing = missing - 1 WHERE id = ? "
                       "RETURNING missing");
  auto commit = Prepare(db_, "COMMIT");
  auto rollback = Prepare(db_, "ROLLBACK");
  if (!begin || !mark || !count || !commit || !rollback) return BlockMark::kFailed;
  if (sqlite3_step(begin.get()) != SQLITE_DONE) return BlockMark::kFailed;
  // One transaction: a block is counted exactly when its row is new.
  const BlockMark result = [&] {
    BindText(mark.get(), 1, id);
    sqlite3_bind_int64(mark.get(), 2, index);
    // The block's row names its upload: with no such upload the insert breaks the foreign key.
    const int step = sqlite3_step(mark.get());
    if (step == SQLITE_CONSTRAINT) return BlockMark::kGone;
    if (step != SQLITE_DONE) return BlockMark::kFailed;
    // An index already recorded is ignored by the insert and not counted again, so a repeat
    // returns kMarked without touching missing.
    if (sqlite3_changes(db_) == 0) return BlockMark::kMarked;
    BindText(count.get(), 1, id);
    if (sqlite3_step(count.get()) != SQLITE_ROW) return BlockMark::kFailed;
    // Example: an upload of 3 blocks that receives indices 0, 2, 2, 1 sees missing go 2, 1,
    // unchanged, 0, and only the last call returns kLast.
    return sqlite3_column_int64(count.get(), 0) == 0 ? BlockMark::kLast : BlockMark::kMarked;
  }();
  // The RETURNING statement is reset so that no statement of the transaction is still running when
  // COMMIT is stepped.
  count.reset();
  // kGone commits a transaction that wrote nothing. A failed step or commit rolls back, so neither
  // the block row nor the decrement is kept without the other.
  if (result == BlockMark::kFailed || sqlite3_step(commit.get()) != SQLITE_DONE) {
    sqlite3_step(rollback.get());
    return BlockMark::kFailed;
  }
  return result;
}

std::optional<Store::Upload> SqliteStore::EndUpload(std::string_view owner, std::string_view id) {
  std::lock_guard lock(mutex_);
  auto upload = FindUploadLocked(owner);
  // An empty id ends whichever upload the owner has. Otherwise the ids must match, so an id from
  // an earlier upload cannot end a newer one.
  if (!upload || (!id.empty() && upload->id != id)) return std::nullopt;
  auto statement = Prepare(db_, "DELETE FROM uploads_in_progress WHERE id = ?");
  if (!statement) return std::nullopt;
  // Deleting by id also removes the upload's block rows through the cascade; the row read above is
  // what the caller gets back.
  BindText(statement.get(), 1, upload->id);
  if (sqlite3_step(statement.get()) != SQLITE_DONE) return std::nullopt;
  return upload;
}

std::optional<std::vector<std::string>> SqliteStore::UploadIds() {
  std::lock_guard lock(mutex_);
  auto statement = Prepare(db_, "SELECT id FROM uploads_in_progress");
  if (!statement) return std::nullopt;
  std::vector<std::string> ids;
  int step;
  while ((step = sqlite3_step(statement.get())) == SQLITE_ROW)
    ids.push_back(Column(statement.get(), 0));
  // Stepping that stops on anything but SQLITE_DONE is an error, and nullopt tells it apart from
  // an empty table.
  if (step != SQLITE_DONE) return std::nullopt;
  return ids;
}

bool SqliteStore::AddFinished(const FinishedUpload& upload) {
  std::lock_guard lock(mutex_);
  // stored_name is UNIQUE, so finishing the same stored name twice makes the insert fail and
  // return false.
  auto statement = Prepare(db_,
                           "INSERT INTO finished_uploads (owner, kind, stored_name, time_ms, "
                           "picture) VALUES (?, ?, ?, ?, ?)");
  if (!statement) return false;
  BindBlob(statement.get(), 1, upload.owner);
  BindText(statement.get(), 2, upload.kind);
  BindText(statement.get(), 3, upload.storedName);
  sqlite3_bind_int64(statement.get(), 4, MillisecondsOf(upload.time));
  BindText(statement.get(), 5, upload.picture);
  return sqlite3_step(statement.get()) == SQLITE_DONE;
}

std::vector<Store::FinishedUpload> SqliteStore::QueryFinished(
    const char* sql, const std::function<void(sqlite3_stmt*)>& bind) {
  std::lock_guard lock(mutex_);
  // sql is appended to kFinishedColumns and bind fills its parameters. A failed prepare and an
  // empty result both give an empty vector.
  auto statement = Prepare(db_, std::string(kFinishedColumns) + sql);
  std::vector<FinishedUpload> uploads;
  if (!statement) return uploads;
  bind(statement.get());
  while (sqlite3_step(statement.get()) == SQLITE_ROW) {
    FinishedUpload upload;
    upload.owner = Column(statement.get(), 0);
    upload.kind = Column(statement.get(), 1);
    upload.storedName = Column(statement.get(), 2);
    upload.time = system_clock::time_point(milliseconds(sqlite3_column_int64(statement.get(), 3)));
    upload.picture = Column(statement.get(), 4);
    uploads.push_back(std::move(upload));
  }
  return uploads;
}

std::vector<Store::FinishedUpload> SqliteStore::RecentFinished(size_t count) {
  return QueryFinished("ORDER BY id DESC LIMIT ?", [count](sqlite3_stmt* statement) {
    sqlite3_bind_int64(statement, 1, static_cast<int64_t>(count));
  });
}

std::optional<Store::FinishedUpload> SqliteStore::FindFinished(const std::string& storedName) {
  auto found = QueryFinished("WHERE stored_name = ?", [&](sqlite3_stmt* statement) {
    BindText(statement, 1, storedName);
  });
  if (found.empty()) return std::nullopt;
  return std::move(found.front());
}

std::optional<Store::FinishedUpload> SqliteStore::LastFinishedOf(const std::string& owner) {
  // The owner's highest id is its most recent finished upload; the owner is matched as the same
  // bytes AddFinished bound.
  auto found = QueryFinished("WHERE owner = ? ORDER BY id DESC LIMIT 1",
                             [&](sqlite3_stmt* statement) { BindBlob(statement, 1, owner); });
  if (found.empty()) return std::nullopt;
  return std::move(found.front());
}

bool SqliteStore::SetVideoPicture(const std::string& video, const std::string& picture) {
  std::lock_guard lock(mutex_);
  // The picture is set only on a Video row, and only when the picture's own row has the same
  // owner. If the picture belongs to someone else, or is unknown, the subquery gives another owner
  // or NULL. Then nothing changes and the call returns false.
  auto statement = Prepare(db_,
                           "UPDATE finished_uploads SET picture = ? WHERE stored_name = ? AND "
                           "kind = 'Video' AND owner = (SELECT owner FROM finished_uploads WHERE "
                           "stored_name = ?)");
  if (!statement) return false;
  BindText(statement.get(), 1, picture);
  BindText(statement.get(), 2, video);
  BindText(statement.get(), 3, picture);
  return sqlite3_step(statement.get()) == SQLITE_DONE && sqlite3_changes(db_) > 0;
}

std::optional<int64_t> SqliteStore::AddTopic(std::string_view author, std::string_view title,
                                             std::string_view text) {
  std::lock_guard lock(mutex_);
  auto statement = Prepare(forum_, "INSERT INTO topics (author, title, text) VALUES (?, ?, ?)");
  if (!statement) return std::nullopt;
  BindText(statement.get(), 1, author);
  BindText(statement.get(), 2, title);
  BindText(statement.get(), 3, text);
  if (sqlite3_step(statement.get()) != SQLITE_DONE) return std::nullopt;
  // The new id is read under the same lock as the insert, so no other insert on forum_ comes
  // between them.
  return sqlite3_last_insert_rowid(forum_);
}

bool SqliteStore::AddReply(int64_t topic, std::string_view author, std::string_view text) {
  std::lock_guard lock(mutex_);
  // Inserting through a SELECT on topics adds the reply only when the topic exists. For an unknown
  // topic no row is inserted, and a change count of 0 gives false.
  auto statement = Prepare(forum_,
                           "INSERT INTO replies (topic, author, text) SELECT id, ?, ? FROM topics "
                           "WHERE id = ?");
  if (!statement) return false;
  BindText(statement.get(), 1, author);
  BindText(statement.get(), 2, text);
  sqlite3_bind_int64(statement.get(), 3, topic);
  return sqlite3_step(statement.get()) == SQLITE_DONE && sqlite3_changes(forum_) == 1;
}

std::vector<Store::Post> SqliteStore::QueryPosts(const char* sql, int64_t id, bool withTitle) {
  std::lock_guard lock(mutex_);
  std::vector<Post> posts;
  auto statement = Prepare(forum_, sql);
  if (!statement) return posts;
  // A negative id means the SQL has no parameter, as with Topics. Columns are read by position, so
  // each query lists id, author, text and time, then title when withTitle is set.
  if (id >= 0) sqlite3_bind_int64(statement.get(), 1, id);
  while (sqlite3_step(statement.get()) == SQLITE_ROW) {
    Post post;
    post.id = sqlite3_column_int64(statement.get(), 0);
    post.author = Column(statement.get(), 1);
    post.text = Column(statement.get(), 2);
    post.time = Column(statement.get(), 3);
    if (withTitle) post.title = Column(statement.get(), 4);
    posts.push_back(std::move(post));
  }
  return posts;
}

std::vector<Store::Post> SqliteStore::Topics() {
  return QueryPosts("SELECT id, author, text, time, title FROM topics ORDER BY id DESC LIMIT 100",
                    -1, true);
}

std::optional<Store::Post> SqliteStore::Topic(int64_t id) {
  auto topics =
      QueryPosts("SELECT id, author, text, time, title FROM topics WHERE id = ?", id, true);
  if (topics.empty()) return std::nullopt;
  return topics.front();
}

std::vector<Store::Post> SqliteStore::Replies(int64_t topic) {
  return QueryPosts("SELECT id, author, text, time FROM replies WHERE topic = ? ORDER BY id",
                    topic, false);
}

bool SqliteStore::Healthy(std::string* error) {
  std::lock_guard lock(mutex_);
  // Both connections must answer a query on their schema; a null connection is reported as not
  // open.
  for (sqlite3* db : {db_, forum_}) {
    auto statement = Prepare(db, "SELECT count(*) FROM sqlite_schema");
    if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW) {
      *error = db ? sqlite3_errmsg(db) : "the store is not open";
      return false;
    }
  }
  return true;
}

}  // namespace mervo
