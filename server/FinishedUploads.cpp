/*
 * Records finished uploads in an SQLite table. Add inserts a row, and the lookups run one shared
 * five-column SELECT with a tail clause through Query. SetPicture attaches a picture to a video.
 * Each call holds mutex_ from prepare to last step, which serializes threads on the one connection
 * that Open sets up.
 */
#include "server/FinishedUploads.h"

#include "server/SqliteSchema.h"

#include <sqlite3.h>

#include <memory>

namespace mervo {
namespace {

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;
using std::chrono::milliseconds;
using std::chrono::system_clock;

constexpr char kColumns[] = "SELECT owner, kind, stored_name, time_ms, picture FROM finished_uploads ";

Statement Prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  // With no database open the statement stays null, so callers return false or an empty result.
  if (db) sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
  return Statement(statement, &sqlite3_finalize);
}

std::string Column(sqlite3_stmt* statement, int column) {
  // Reading as a blob keeps the stored bytes, including zero bytes; a NULL column gives an empty
  // string.
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
  return bytes ? std::string(bytes, sqlite3_column_bytes(statement, column)) : std::string();
}

}  // namespace

FinishedUploads::~FinishedUploads() {
  if (db_) sqlite3_close(db_);
}

bool FinishedUploads::Open(const std::string& path, std::string* error) {
  std::lock_guard lock(mutex_);
  db_ = OpenServerDatabase(path, error);
  return db_ != nullptr;
}

bool FinishedUploads::Add(const Item& item) {
  std::lock_guard lock(mutex_);
  auto statement = Prepare(db_,
                           "INSERT INTO finished_uploads (owner, kind, stored_name, time_ms, "
                           "picture) VALUES (?, ?, ?, ?, ?)");
  if (!statement) return false;
  // Owner is bound as a blob, as in LastOf, so stored and looked-up owners share a storage class.
  sqlite3_bind_blob(statement.get(), 1, item.owner.data(), static_cast<int>(item.owner.size()),
                    SQLITE_TRANSIENT);
  sqlite3_bind_text(statement.get(), 2, item.kind.data(), static_cast<int>(item.kind.size()),
                    SQLITE_TRANSIENT);
  sqlite3_bind_text(statement.get(), 3, item.storedName.data(),
                    static_cast<int>(item.storedName.size()), SQLITE_TRANSIENT);
  // Stored as milliseconds since the epoch; finer parts of the time are truncated.
  sqlite3_bind_int64(statement.get(), 4,
                     std::chrono::duration_cast<milliseconds>(item.time.time_since_epoch()).count());
  sqlite3_bind_text(statement.get(), 5, item.picture.data(), static_cast<int>(item.picture.size()),
                    SQLITE_TRANSIENT);
  return sqlite3_step(statement.get()) == SQLITE_DONE;
}

std::vector<FinishedUploads::Item> FinishedUploads::Query(
    const char* sql, const std::function<void(sqlite3_stmt*)>& bind) {
  std::lock_guard lock(mutex_);
  auto statement = Prepare(db_, std::string(kColumns) + sql);
  std::vector<Item> items;
  if (!statement) return items;
  // bind runs while mutex_ is held, so it must not call back into this object.
  bind(statement.get());
  while (sqlite3_step(statement.get()) == SQLITE_ROW) {
    Item item;
    item.owner = Column(statement.get(), 0);
    item.kind = Column(statement.get(), 1);
    item.storedName = Column(statement.get(), 2);
    item.time = system_clock::time_point(milliseconds(sqlite3_column_int64(statement.get(), 3)));
    item.picture = Column(statement.get(), 4);
    items.push_back(std::move(item));
  }
  return items;
}

std::vector<FinishedUploads::Item> FinishedUploads::Recent(size_t count) {
  // Newest first by descending id: Recent(3) gives the last three rows added.
  return Query("ORDER BY id DESC LIMIT ?", [count](sqlite3_stmt* statement) {
    sqlite3_bind_int64(statement, 1, static_cast<int64_t>(count));
  });
}

std::optional<FinishedUploads::Item> FinishedUploads::Find(const std::string& storedName) {
  auto found = Query("WHERE stored_name = ?", [&](sqlite3_stmt* statement) {
    sqlite3_bind_text(statement, 1, storedName.data(), static_cast<int>(storedName.size()),
                      SQLITE_TRANSIENT);
  });
  if (found.empty()) return std::nullopt;
  // When several rows share the name, only the first one returned is kept.
  return std::move(found.front());
}

std::optional<FinishedUploads::Item> FinishedUploads::LastOf(const std::string& owner) {
  auto found = Query("WHERE owner = ? ORDER BY id DESC LIMIT 1", [&](sqlite3_stmt* statement) {
    sqlite3_bind_blob(statement, 1, owner.data(), static_cast<int>(owner.size()),
                      SQLITE_TRANSIENT);
  });
  if (found.empty()) return std::nullopt;
  return std::move(found.front());
}

bool FinishedUploads::SetPicture(const std::string& video, const std::string& picture) {
  std::lock_guard lock(mutex_);
  // Only a Video row whose owner also owns the picture is updated, and the picture name fills
  // parameters 1 and 3. If no row has the picture's name, the subquery yields NULL and nothing
  // changes.
  auto statement = Prepare(db_,
                           "UPDATE finished_uploads SET picture = ? WHERE stored_name = ? AND "
                           "kind = 'Video' AND owner = (SELECT owner FROM finished_uploads WHERE "
                           "stored_name = ?)");
  if (!statement) return false;
  sqlite3_bind_text(statement.get(), 1, picture.data(), static_cast<int>(picture.size()),
                    SQLITE_TRANSIENT);
  sqlite3_bind_text(statement.get(), 2, video.data(), static_cast<int>(video.size()),
                    SQLITE_TRANSIENT);
  sqlite3_bind_text(statement.get(), 3, picture.data(), static_cast<int>(picture.size()),
                    SQLITE_TRANSIENT);
  // A statement that ran but changed no row, such as for an unknown video or another owner's
  // picture, counts as failure.
  return sqlite3_step(statement.get()) == SQLITE_DONE && sqlite3_changes(db_) > 0;
}

}  // namespace mervo
