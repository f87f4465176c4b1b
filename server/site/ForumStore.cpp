/*
 * Keeps the forum's topics and replies in one SQLite connection. Open must run first: it opens the
 * file and creates both tables if they are missing. Every other method then prepares one statement
 * on that connection while holding mutex_, so calls from several threads take turns on it. Reads
 * go through Query, which maps each row to a Post in a fixed column order. Any failure comes back
 * as an empty result, nullopt or false rather than an error text.
 */
#include "server/site/ForumStore.h"

#include <sqlite3.h>

#include <memory>

namespace mervo::site {
namespace {

struct StatementCloser {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

// Gives nullptr when Open never set db_ or the SQL does not compile, and every caller treats that
// as a failure.
Statement Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (!db || sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return nullptr;
  return Statement(statement);
}

void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string_view only has to live until this
  // call returns.
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                    SQLITE_TRANSIENT);
}

std::string Column(sqlite3_stmt* statement, int index) {
  const auto* text = sqlite3_column_text(statement, index);
  // A NULL column reads as an empty string.
  return text ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

ForumStore::~ForumStore() {
  if (db_) sqlite3_close(db_);
}

bool ForumStore::Open(const std::string& path, std::string* error) {
  if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
    *error = "cannot open " + path;
    return false;
  }
  char* message = nullptr;
  // Both CREATE statements run in one exec. IF NOT EXISTS lets every start reuse an existing file,
  // and the time columns default to the insert moment.
  if (sqlite3_exec(db_,
                   "CREATE TABLE IF NOT EXISTS topics (id INTEGER PRIMARY KEY, author TEXT, "
                   "title TEXT, text TEXT, time TEXT DEFAULT CURRENT_TIMESTAMP);"
                   "CREATE TABLE IF NOT EXISTS replies (id INTEGER PRIMARY KEY, topic INTEGER, "
                   "author TEXT, text TEXT, time TEXT DEFAULT CURRENT_TIMESTAMP);",
                   nullptr, nullptr, &message) != SQLITE_OK) {
    *error = "cannot prepare " + path + ": " + (message ? message : "");
    // The message was allocated by SQLite and must be freed with sqlite3_free.
    sqlite3_free(message);
    return false;
  }
  return true;
}

std::optional<int64_t> ForumStore::AddTopic(std::string_view author, std::string_view title,
                                            std::string_view text) {
  std::lock_guard lock(mutex_);
  auto statement = Prepare(db_, "INSERT INTO topics (author, title, text) VALUES (?, ?, ?)");
  if (!statement) return std::nullopt;
  BindText(statement.get(), 1, author);
  BindText(statement.get(), 2, title);
  BindText(statement.get(), 3, text);
  if (sqlite3_step(statement.get()) != SQLITE_DONE) return std::nullopt;
  // The row id is read while the lock is still held, so no other insert on this connection can
  // come between the step and this read.
  return sqlite3_last_insert_rowid(db_);
}

bool ForumStore::AddReply(int64_t topic, std::string_view author, std::string_view text) {
  std::lock_guard lock(mutex_);
  // Copying the id from topics means a reply to a missing topic inserts no row. sqlite3_changes is
  // then 0 and the call returns false, for example for topic 999 when it does not exist.
  auto statement = Prepare(db_,
                           "INSERT INTO replies (topic, author, text) SELECT id, ?, ? FROM topics "
                           "WHERE id = ?");
  if (!statement) return false;
  BindText(statement.get(), 1, author);
  BindText(statement.get(), 2, text);
  sqlite3_bind_int64(statement.get(), 3, topic);
  return sqlite3_step(statement.get()) == SQLITE_DONE && sqlite3_changes(db_) == 1;
}

std::vector<ForumStore::Post> ForumStore::Query(const char* sql, int64_t id, bool withTitle) {
  std::lock_guard lock(mutex_);
  std::vector<Post> posts;
  auto statement = Prepare(db_, sql);
  if (!statement) return posts;
  // A negative id means the SQL has no parameter, as in Topics.
  if (id >= 0) sqlite3_bind_int64(statement.get(), 1, id);
  while (sqlite3_step(statement.get()) == SQLITE_ROW) {
    Post post;
    // Columns are read by position: id, author, text and time, then the title at position 4 only
    // for topics. Every SQL passed here must list them in that order.
    post.id = sqlite3_column_int64(statement.get(), 0);
    post.author = Column(statement.get(), 1);
    post.text = Column(statement.get(), 2);
    post.time = Column(statement.get(), 3);
    if (withTitle) post.title = Column(statement.get(), 4);
    posts.push_back(std::move(post));
  }
  return posts;
}

std::vector<ForumStore::Post> ForumStore::Topics() {
  // Gives the newest 100 topics, highest id first.
  return Query("SELECT id, author, text, time, title FROM topics ORDER BY id DESC LIMIT 100", -1,
               true);
}

std::optional<ForumStore::Post> ForumStore::Topic(int64_t id) {
  auto topics = Query("SELECT id, author, text, time, title FROM topics WHERE id = ?", id, true);
  if (topics.empty()) return std::nullopt;
  return topics.front();
}

std::vector<ForumStore::Post> ForumStore::Replies(int64_t topic) {
  // Replies come oldest first, in insert order.
  return Query("SELECT id, author, text, time FROM replies WHERE topic = ? ORDER BY id", topic,
               false);
}

}  // namespace mervo::site
