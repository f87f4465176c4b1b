/*
 * Implements the store over PostgreSQL through libpqxx, lending each operation a pooled
 * connection. Borrow and GiveBack keep at most kMaxConnections open under one mutex. Run wraps
 * every operation: it borrows a connection, runs the body in a pqxx::work or a
 * pqxx::nontransaction depending on which the body takes, turns any exception into the given
 * failure value, and gives the connection back. Open must succeed first so that the migrated
 * tables exist. Small helpers turn rows back into store records, and their column order must match
 * the SELECT and RETURNING lists kept as constants here.
 */
#include "server/PostgresStore.h"

#include "server/PostgresSchema.h"

#include <pqxx/pqxx>

#include <type_traits>

namespace mervo {
namespace {

using std::chrono::milliseconds;
using std::chrono::system_clock;

// Ends with a space so that a WHERE or ORDER BY clause can be appended directly; FinishedOf reads
// these columns by position in this order.
constexpr char kFinishedColumns[] =
    "SELECT owner, kind, stored_name, time_ms, picture FROM finished_uploads ";
// Column list shared by the upload queries and their RETURNING clauses; UploadOf reads it by
// position, so the two must change together.
constexpr char kUploadColumns[] = "id, remote_name, stored_name, block_count";
// Formats a post's timestamptz as UTC text, so posts show the same time whatever the session's
// time zone; PostsOf reads it as the fourth column.
constexpr char kPostTime[] = "to_char(time AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS')";

// Passes bytes as bytea rather than text, so names and texts reach the database byte for byte even
// when they are not valid in the database's encoding.
pqxx::binarystring Bytes(std::string_view bytes) {
  return pqxx::binarystring(bytes.data(), bytes.size());
}

// A NULL bytea reads as an empty string instead of throwing.
std::string BytesOf(const pqxx::field& field) {
  return field.is_null() ? std::string() : pqxx::binarystring(field).str();
}

// time_ms holds milliseconds since 1970, so a stored 1500 becomes a time point 1.5 seconds after
// the system clock's epoch.
Store::FinishedUpload FinishedOf(const pqxx::row& row) {
  Store::FinishedUpload upload;
  upload.owner = BytesOf(row[0]);
  upload.kind = row[1].as<std::string>();
  upload.storedName = row[2].as<std::string>();
  upload.time = system_clock::time_point(milliseconds(row[3].as<int64_t>()));
  upload.picture = row[4].as<std::string>();
  return upload;
}

// Reads id, remote name, stored name and block count in kUploadColumns order; the count is read as
// a 64-bit value and narrowed to uint32_t.
Store::Upload UploadOf(const pqxx::row& row) {
  return {row[0].as<std::string>(), BytesOf(row[1]), row[2].as<std::string>(),
          static_cast<uint32_t>(row[3].as<int64_t>())};
}

// Rows hold id, author, text and formatted time, then a title only when `withTitle`; reply queries
// select no fifth column, so they must pass false.
std::vector<Store::Post> PostsOf(const pqxx::result& rows, bool withTitle) {
  std::vector<Store::Post> posts;
  for (const auto& row : rows) {
    Store::Post post;
    post.id = row[0].as<int64_t>();
    post.author = BytesOf(row[1]);
    post.text = BytesOf(row[2]);
    post.time = row[3].as<std::string>();
    if (withTitle) post.title = BytesOf(row[4]);
    posts.push_back(std::move(post));
  }
  return posts;
}

}  // namespace

PostgresStore::PostgresStore(std::string conninfo) : conninfo_(std::move(conninfo)) {}

PostgresStore::~PostgresStore() = default;

std::unique_ptr<pqxx::connection> PostgresStore::Borrow(std::string* error) {
  {
    std::unique_lock lock(mutex_);
    // Waits until a connection is idle or fewer than kMaxConnections are open; with six open and
    // none idle, a seventh caller sleeps until GiveBack notifies.
    returned_.wait(lock, [this] { return !idle_.empty() || open_ < kMaxConnections; });
    if (!idle_.empty()) {
      auto connection = std::move(idle_.back());
      idle_.pop_back();
      return connection;
    }
    // The slot is reserved under the lock, but the connection is opened after the lock is
    // released, so a slow connect does not block other borrowers.
    ++open_;
  }
  try {
    return std::make_unique<pqxx::connection>(conninfo_);
  } catch (const std::exception& failure) {
    // No connection was made, so this releases the reserved slot and wakes a waiter.
    GiveBack(nullptr);
    *error = std::string("cannot reach the PostgreSQL store: ") + failure.what();
    return nullptr;
  }
}

void PostgresStore::GiveBack(std::unique_ptr<pqxx::connection> connection) {
  {
    std::lock_guard lock(mutex_);
    // A connection closed by a failure is dropped and its slot freed rather than kept idle, so the
    // next Borrow opens a fresh one.
    if (connection && connection->is_open())
      idle_.push_back(std::move(connection));
    else
      --open_;
  }
  // Wakes one waiter in Borrow in either case, since there is now an idle connection or a free
  // slot.
  returned_.notify_one();
}

bool PostgresStore::Open(std::string* error) {
  auto connection = Borrow(error);
  if (!connection) return false;
  std::string reason;
  // Migration runs on a pooled connection, which goes back to the pool whether or not migration
  // succeeded.
  const bool migrated = MigratePostgres(*connection, &reason);
  if (!migrated) *error = "cannot prepare the PostgreSQL store: " + reason;
  GiveBack(std::move(connection));
  return migrated;
}

// Each operation runs on its own (in a transaction when it has several statements); a failure
// (a lost connection included) is that operation's failure, and the next one connects again.
template <typename Result, typename Body>
Result PostgresStore::Run(Result failed, Body&& body, std::string* error) {
  // Borrow always gets a place for its reason, even when the caller passed no `error`.
  std::string reason;
  auto connection = Borrow(&reason);
  if (!connection) {
    if (error) *error = reason;
    return failed;
  }
  // Starts as `failed`, so an exception thrown by the body leaves the failure value as the result.
  Result result = failed;
  try {
    // A single statement is atomic by itself: it runs without a transaction around it, which
    // would cost two more round trips.
    if constexpr (std::is_invocable_v<Body, pqxx::work&>) {
      // A body given a work must commit it itself; a work destroyed without a commit, including by
      // an exception, is rolled back.
      pqxx::work work(*connection);
      result = body(work);
    } else {
      pqxx::nontransaction statement(*connection);
      result = body(statement);
    }
  } catch (const std::exception& failure) {
    if (error) *error = failure.what();
  }
  // The connection goes back even after an exception; GiveBack discards it if the failure closed
  // it.
  GiveBack(std::move(connection));
  return result;
}

bool PostgresStore::PutUser(std::string_view name, const UserRecord& record, bool replace,
                            std::string* error) {
  return Run<bool>(
      false,
      [&](pqxx::nontransaction& db) {
        // With `replace`, an existing user's salt, iterations and hash are overwritten; without
        // it, a taken name inserts nothing.
        const auto rows = db.exec_params(
            replace ? "INSERT INTO users (name, salt, iterations, hash) VALUES ($1, $2, $3, $4) "
                      "ON CONFLICT (name) DO UPDATE SET salt = excluded.salt, "
                      "iterations = excluded.iterations, hash = excluded.hash"
                    : "INSERT INTO users (name, salt, iterations, hash) VALUES ($1, $2, $3, $4) "
                      "ON CONFLICT (name) DO NOTHING",
            Bytes(name), Bytes(record.salt), record.iterations, Bytes(record.hash));
        // Both statements affect exactly one row when they succeed, so zero rows can only mean the
        // name already existed and `replace` was false.
        if (rows.affected_rows() != 1) {
          *error = "the name is taken";
          return false;
        }
        return true;
      },
      error);
}

std::optional<Store::UserRecord> PostgresStore::FindUser(std::string_view name) {
  using Result = std::optional<UserRecord>;
  return Run<Result>(std::nullopt, [&](pqxx::nontransaction& db) -> Result {
    const auto rows =
        db.exec_params("SELECT salt, iterations, hash FROM users WHERE name = $1", Bytes(name));
    if (rows.empty()) return std::nullopt;
    // Fields are read in the order UserRecord takes them: salt, iterations, hash.
    return UserRecord{BytesOf(rows[0][0]), rows[0][1].as<int>(), BytesOf(rows[0][2])};
  });
}

bool PostgresStore::StartSession(const Session& session, Clock::time_point now) {
  return Run<bool>(false, [&](pqxx::nontransaction& db) {
    // An upsert on the name key: logging in again under the same name replaces the stored address
    // and time, so a name has at most one session.
    db.exec_params(
        "INSERT INTO sessions (name, address, last_heard_ms) VALUES ($1, $2, $3) "
        "ON CONFLICT (name) DO UPDATE SET address = excluded.address, "
        "last_heard_ms = excluded.last_heard_ms",
        Bytes(session.user), static_cast<int64_t>(session.address), MillisecondsOf(now));
    return true;
  });
}

// A session noted moments ago cannot have been swept since, so reading it is enough.
bool PostgresStore::TouchSession(const Session& session, Clock::time_point now) {
  return Run<bool>(false, [&](pqxx::nontransaction& db) {
    const auto user = Bytes(session.user);
    const auto address = static_cast<int64_t>(session.address);
    // Both name and address must match, so a datagram from another address does not keep someone
    // else's session alive.
    const auto heard = db.exec_params(
        "SELECT last_heard_ms FROM sessions WHERE name = $1 AND address = $2", user, address);
    if (heard.empty()) return false;
    // Skips the write when the stored time is within kTouchResolution of now, so frequent
    // keep-alives cost one read each rather than a write.
    if (heard[0][0].as<int64_t>() >= MillisecondsOf(now - kTouchResolution)) return true;
    // GREATEST keeps a later time written by another server; zero rows means the session was swept
    // between the read and the update.
    return db.exec_params(
                 "UPDATE sessions SET last_heard_ms = GREATEST(last_heard_ms, $3) "
                 "WHERE name = $1 AND address = $2",
                 user, address, MillisecondsOf(now))
               .affected_rows() == 1;
  });
}

// Sessions another server is sweeping (or a keep-alive is touching) are skipped rather than
// waited for: that server takes them, or the next sweep looks again.
std::vector<Store::Session> PostgresStore::TakeIdleSessions(Clock::time_point cutoff) {
  return Run<std::vector<Session>>({}, [&](pqxx::nontransaction& db) {
    std::vector<Session> idle;
    // Selecting, locking and deleting in one statement hands each idle session only to the server
    // whose delete removed it, with the name and address needed for its notice.
    for (const auto& row :
         db.exec_params("DELETE FROM sessions WHERE name IN (SELECT name FROM sessions "
                        "WHERE last_heard_ms < $1 FOR UPDATE SKIP LOCKED) RETURNING name, address",
                        MillisecondsOf(cutoff)))
      idle.push_back({BytesOf(row[0]), static_cast<uint32_t>(row[1].as<int64_t>())});
    return idle;
  });
}

bool PostgresStore::StartWebSession(std::string_view key, std::string_view user,
                                    Clock::time_point now, Clock::time_point expiredBefore) {
  return Run<bool>(false, [&](pqxx::work& work) {
    // Expired web sessions are purged on each login, in the same transaction as the insert.
    work.exec_params("DELETE FROM web_sessions WHERE started_ms < $1",
                     MillisecondsOf(expiredBefore));
    // A key already present violates the primary key and throws, which rolls back the purge too
    // and makes this return false.
    work.exec_params("INSERT INTO web_sessions (key, name, started_ms) VALUES ($1, $2, $3)",
                     std::string(key), Bytes(user), MillisecondsOf(now));
    work.commit();
    return true;
  });
}

std::optional<std::string> PostgresStore::WebSessionUser(std::string_view key,
                                                         Clock::time_point expiredBefore) {
  using Result = std::optional<std::string>;
  return Run<Result>(std::nullopt, [&](pqxx::nontransaction& db) -> Result {
    // The age check is repeated here, so a session that has expired but not yet been purged is not
    // accepted.
    const auto rows =
        db.exec_params("SELECT name FROM web_sessions WHERE key = $1 AND started_ms >= $2",
                       std::string(key), MillisecondsOf(expiredBefore));
    if (rows.empty()) return std::nullopt;
    return BytesOf(rows[0][0]);
  });
}

bool PostgresStore::BeginUpload(std::string_view owner, const Upload& upload,
                                std::optional<Upload>* replaced) {
  // Cleared first, so it stays empty when the owner had no upload in progress.
  replaced->reset();
  return Run<bool>(false, [&](pqxx::work& work) {
    // Owner is unique, so any earlier upload of this owner is deleted and returned, its blocks
    // going with it through the cascade, before the new one is inserted in the same transaction.
    const auto gone = work.exec_params(std::string("DELETE FROM uploads_in_progress WHERE "
                                                   "owner = $1 RETURNING ") +
                                           kUploadColumns,
                                       Bytes(owner));
    if (!gone.empty()) *replaced = UploadOf(gone[0]);
    // missing starts equal to block_count ($5 is used twice): no block has been received yet.
    work.exec_params(
        "INSERT INTO uploads_in_progress (id, owner, remote_name, stored_name, block_count, "
        "missing) VALUES ($1, $2, $3, $4, $5, $5)",
        upload.id, Bytes(owner), Bytes(upload.remoteName), upload.storedName,
        static_cast<int64_t>(upload.blockCount));
    work.commit();
    return true;
  });
}

std::optional<Store::Upload> PostgresStore::FindUpload(std::string_view owner) {
  using Result = std::optional<Upload>;
  return Run<Result>(std::nullopt, [&](pqxx::nontransaction& db) -> Result {
    const auto rows = db.exec_params(
        std::string("SELECT ") + kUploadColumns + " FROM uploads_in_progress WHERE owner = $1",
        Bytes(owner));
    if (rows.empty()) return std::nullopt;
    return UploadOf(rows[0]);
  });
}

bool PostgresStore::RenameUpload(std::string_view owner, const Upload& renamed) {
  return Run<bool>(false, [&](pqxx::nontransaction& db) {
    // Renames only while missing still equals block_count, that is before any block arrived, and
    // only for the same id, so a newer upload by the same owner is left alone; otherwise this
    // returns false.
    const auto rows = db.exec_params(
        "UPDATE uploads_in_progress SET remote_name = $1, stored_name = $2 "
        "WHERE owner = $3 AND id = $4 AND missing = block_count",
        Bytes(renamed.remoteName), renamed.storedName, Bytes(owner), renamed.id);
    return rows.affected_rows() == 1;
  });
}

// The count of missing blocks goes down under the upload row's lock, only when the block's row
// is new, so of servers noting blocks at once exactly one sees it reach nought.
Store::BlockMark PostgresStore::MarkBlock(std::string_view id, uint32_t index) {
  return Run<BlockMark>(BlockMark::kFailed, [&](pqxx::nontransaction& db) {
    try {
      // Worked example: block_count 3 gives missing 3; the first new index makes it 2, the second
      // 1, and the third 0, which returns kLast. Resending an index inserts nothing, so the update
      // is skipped, no row comes back, and the result is kMarked.
      const auto rows = db.exec_params(
          "WITH mark AS (INSERT INTO upload_blocks (upload_id, idx) VALUES ($1, $2) "
          "ON CONFLICT DO NOTHING RETURNING idx) "
          "UPDATE uploads_in_progress SET missing = missing - 1 "
          "WHERE id = $1 AND EXISTS (SELECT 1 FROM mark) RETURNING missing",
          std::string(id), static_cast<int64_t>(index));
      if (rows.empty()) return BlockMark::kMarked;
      return rows[0][0].as<int64_t>() == 0 ? BlockMark::kLast : BlockMark::kMarked;
    } catch (const pqxx::foreign_key_violation&) {
      return BlockMark::kGone;
    }
  });
}

std::optional<Store::Upload> PostgresStore::EndUpload(std::string_view owner, std::string_view id) {
  using Result = std::optional<Upload>;
  return Run<Result>(std::nullopt, [&](pqxx::nontransaction& db) -> Result {
    // Deletion and reading happen in one statement, so when two callers end the same upload only
    // one of them gets it back; the cascade removes its block rows.
    const auto rows = db.exec_params(
        std::string("DELETE FROM uploads_in_progress WHERE owner = $1 AND ($2 = '' OR id = $2) "
                    "RETURNING ") +
            kUploadColumns,
        Bytes(owner), std::string(id));
    if (rows.empty()) return std::nullopt;
    return UploadOf(rows[0]);
  });
}

std::optional<std::vector<std::string>> PostgresStore::UploadIds() {
  using Result = std::optional<std::vector<std::string>>;
  // nullopt on failure, so it is distinct from an empty list when there are simply no uploads.
  return Run<Result>(std::nullopt, [&](pqxx::nontransaction& db) -> Result {
    std::vector<std::string> ids;
    for (const auto& row : db.exec("SELECT id FROM uploads_in_progress"))
      ids.push_back(row[0].as<std::string>());
    return ids;
  });
}

bool PostgresStore::AddFinished(const FinishedUpload& upload) {
  return Run<bool>(false, [&](pqxx::nontransaction& db) -> bool {
    // stored_name is unique, so adding the same stored name twice throws and returns false.
    db.exec_params(
        "INSERT INTO finished_uploads (owner, kind, stored_name, time_ms, picture) "
        "VALUES ($1, $2, $3, $4, $5)",
        Bytes(upload.owner), upload.kind, upload.storedName, MillisecondsOf(upload.time),
        upload.picture);
    return true;
  });
}

std::vector<Store::FinishedUpload> PostgresStore::RecentFinished(size_t count) {
  return Run<std::vector<FinishedUpload>>({}, [&](pqxx::nontransaction& db) {
    std::vector<FinishedUpload> uploads;
    // Newest means highest id, the row added last, not the latest time_ms.
    for (const auto& row :
         db.exec_params(std::string(kFinishedColumns) + "ORDER BY id DESC LIMIT $1",
                        static_cast<int64_t>(count)))
      uploads.push_back(FinishedOf(row));
    return uploads;
  });
}

std::optional<Store::FinishedUpload> PostgresStore::FindFinished(const std::string& storedName) {
  using Result = std::optional<FinishedUpload>;
  return Run<Result>(std::nullopt, [&](pqxx::nontransaction& db) -> Result {
    const auto rows =
        db.exec_params(std::string(kFinishedColumns) + "WHERE stored_name = $1", storedName);
    if (rows.empty()) return std::nullopt;
    return FinishedOf(rows[0]);
  });
}

std::optional<Store::FinishedUpload> PostgresStore::LastFinishedOf(const std::string& owner) {
  using Result = std::optional<FinishedUpload>;
  return Run<Result>(std::nullopt, [&](pqxx::nontransaction& db) -> Result {
    // Takes the owner's row with the highest id, served by the index on (owner, id).
    const auto rows = db.exec_params(
        std::string(kFinishedColumns) + "WHERE owner = $1 ORDER BY id DESC LIMIT 1", Bytes(owner));
    if (rows.empty()) return std::nullopt;
    return FinishedOf(rows[0]);
  });
}

bool PostgresStore::SetVideoPicture(const std::string& video, const std::string& picture) {
  return Run<bool>(false, [&](pqxx::nontransaction& db) -> bool {
    // The subquery finds the owner of the picture's own finished row, so the update applies only
    // when the picture is itself a finished upload of the video's owner and the row is of kind
    // Video; a picture with no row gives a NULL owner and updates nothing.
    const auto rows = db.exec_params(
        "UPDATE finished_uploads SET picture = $1 WHERE stored_name = $2 AND kind = 'Video' "
        "AND owner = (SELECT owner FROM finished_uploads WHERE stored_name = $1)",
        picture, video);
    return rows.affected_rows() > 0;
  });
}

std::optional<int64_t> PostgresStore::AddTopic(std::string_view author, std::string_view title,
                                               std::string_view text) {
  return Run<std::optional<int64_t>>(
      std::nullopt, [&](pqxx::nontransaction& db) -> std::optional<int64_t> {
        const auto rows = db.exec_params(
            "INSERT INTO topics (author, title, text) VALUES ($1, $2, $3) RETURNING id",
            Bytes(author), Bytes(title), Bytes(text));
        // RETURNING yields the new id whenever the insert succeeds.
        return rows[0][0].as<int64_t>();
      });
}

bool PostgresStore::AddReply(int64_t topic, std::string_view author, std::string_view text) {
  return Run<bool>(false, [&](pqxx::nontransaction& db) -> bool {
    const auto rows = db.exec_params(
        "INSERT INTO replies (topic, author, text) SELECT id, $2, $3 FROM topics WHERE id = $1",
        topic, Bytes(author), Bytes(text));
    return rows.affected_rows() == 1;
  });
}

std::vector<Store::Post> PostgresStore::Topics() {
  return Run<std::vector<Post>>(
      std::vector<Post>(), [&](pqxx::nontransaction& db) -> std::vector<Post> {
        // At most the 100 newest topics, newest first.
        return PostsOf(db.exec(std::string("SELECT id, author, text, ") + kPostTime +
                               ", title FROM topics ORDER BY id DESC LIMIT 100"),
                       true);
      });
}

std::optional<Store::Post> PostgresStore::Topic(int64_t id) {
  return Run<std::optional<Post>>(
      std::nullopt, [&](pqxx::nontransaction& db) -> std::optional<Post> {
        auto topics = PostsOf(db.exec_params(std::string("SELECT id, author, text, ") + kPostTime +
                                                 ", title FROM topics WHERE id = $1",
                                             id),
                              true);
        if (topics.empty()) return std::nullopt;
        return std::move(topics.front());
      });
}

std::vector<Store::Post> PostgresStore::Replies(int64_t topic) {
  return Run<std::vector<Post>>(
      std::vector<Post>(), [&](pqxx::nontransaction& db) -> std::vector<Post> {
        // Replies come oldest first and without a title column.
        return PostsOf(db.exec_params(std::string("SELECT id, author, text, ") + kPostTime +
                                          " FROM replies WHERE topic = $1 ORDER BY id",
                                      topic),
                       false);
      });
}

bool PostgresStore::Healthy(std::string* error) {
  return Run<bool>(
      false,
      [](pqxx::nontransaction& db) {
        // The query needs a reachable database, and schema_version exists only once a migration
        // has run, so this also fails against an unprepared database.
        db.exec("SELECT version FROM schema_version");
        return true;
      },
      error);
}

}  // namespace mervo
