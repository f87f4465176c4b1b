#include "server/PostgresStore.h"

#include "server/PostgresSchema.h"

#include <pqxx/pqxx>

namespace mervo {
namespace {

using std::chrono::milliseconds;
using std::chrono::system_clock;

constexpr char kFinishedColumns[] =
    "SELECT owner, kind, stored_name, time_ms, picture FROM finished_uploads ";
constexpr char kPostTime[] = "to_char(time AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS')";

pqxx::binarystring Bytes(std::string_view bytes) {
  return pqxx::binarystring(bytes.data(), bytes.size());
}

std::string BytesOf(const pqxx::field& field) {
  return field.is_null() ? std::string() : pqxx::binarystring(field).str();
}

Store::FinishedUpload FinishedOf(const pqxx::row& row) {
  Store::FinishedUpload upload;
  upload.owner = BytesOf(row[0]);
  upload.kind = row[1].as<std::string>();
  upload.storedName = row[2].as<std::string>();
  upload.time = system_clock::time_point(milliseconds(row[3].as<int64_t>()));
  upload.picture = row[4].as<std::string>();
  return upload;
}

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

pqxx::connection* PostgresStore::Connection(std::string* error) {
  if (connection_ && connection_->is_open()) return connection_.get();
  try {
    connection_ = std::make_unique<pqxx::connection>(conninfo_);
    return connection_.get();
  } catch (const std::exception& failure) {
    connection_.reset();
    *error = std::string("cannot reach the PostgreSQL store: ") + failure.what();
    return nullptr;
  }
}

bool PostgresStore::Open(std::string* error) {
  std::lock_guard lock(mutex_);
  pqxx::connection* connection = Connection(error);
  std::string reason;
  if (connection && !MigratePostgres(*connection, &reason))
    *error = "cannot prepare the PostgreSQL store: " + reason;
  return connection && reason.empty();
}

// Each operation runs in a transaction of its own on the shared connection; a failure (a lost
// connection included) is that operation's failure, and the next one connects again.
template <typename Result, typename Body>
Result PostgresStore::Run(Result failed, Body&& body) {
  std::lock_guard lock(mutex_);
  std::string reason;
  pqxx::connection* connection = Connection(&reason);
  if (!connection) return failed;
  try {
    pqxx::work work(*connection);
    return body(work);
  } catch (const std::exception&) {
    return failed;
  }
}

bool PostgresStore::PutUser(std::string_view name, const UserRecord& record, bool replace,
                            std::string* error) {
  std::lock_guard lock(mutex_);
  pqxx::connection* connection = Connection(error);
  if (!connection) return false;
  try {
    pqxx::work work(*connection);
    const auto rows = work.exec_params(
        replace ? "INSERT INTO users (name, salt, iterations, hash) VALUES ($1, $2, $3, $4) "
                  "ON CONFLICT (name) DO UPDATE SET salt = excluded.salt, "
                  "iterations = excluded.iterations, hash = excluded.hash"
                : "INSERT INTO users (name, salt, iterations, hash) VALUES ($1, $2, $3, $4) "
                  "ON CONFLICT (name) DO NOTHING",
        Bytes(name), Bytes(record.salt), record.iterations, Bytes(record.hash));
    if (rows.affected_rows() != 1) {
      *error = "the name is taken";
      return false;
    }
    work.commit();
    return true;
  } catch (const std::exception& failure) {
    *error = failure.what();
    return false;
  }
}

std::optional<Store::UserRecord> PostgresStore::FindUser(std::string_view name) {
  using Result = std::optional<UserRecord>;
  return Run<Result>(std::nullopt, [&](pqxx::work& work) -> Result {
    const auto rows =
        work.exec_params("SELECT salt, iterations, hash FROM users WHERE name = $1", Bytes(name));
    if (rows.empty()) return std::nullopt;
    return UserRecord{BytesOf(rows[0][0]), rows[0][1].as<int>(), BytesOf(rows[0][2])};
  });
}

bool PostgresStore::AddFinished(const FinishedUpload& upload) {
  return Run<bool>(false, [&](pqxx::work& work) -> bool {
    work.exec_params(
        "INSERT INTO finished_uploads (owner, kind, stored_name, time_ms, picture) "
        "VALUES ($1, $2, $3, $4, $5)",
        Bytes(upload.owner), upload.kind, upload.storedName,
        static_cast<int64_t>(
            std::chrono::duration_cast<milliseconds>(upload.time.time_since_epoch()).count()),
        upload.picture);
    work.commit();
    return true;
  });
}

std::vector<Store::FinishedUpload> PostgresStore::RecentFinished(size_t count) {
  return Run<std::vector<FinishedUpload>>({}, [&](pqxx::work& work) {
    std::vector<FinishedUpload> uploads;
    for (const auto& row : work.exec_params(std::string(kFinishedColumns) +
                                                "ORDER BY id DESC LIMIT $1",
                                            static_cast<int64_t>(count)))
      uploads.push_back(FinishedOf(row));
    return uploads;
  });
}

std::optional<Store::FinishedUpload> PostgresStore::FindFinished(const std::string& storedName) {
  using Result = std::optional<FinishedUpload>;
  return Run<Result>(std::nullopt, [&](pqxx::work& work) -> Result {
    const auto rows = work.exec_params(std::string(kFinishedColumns) + "WHERE stored_name = $1",
                                       storedName);
    if (rows.empty()) return std::nullopt;
    return FinishedOf(rows[0]);
  });
}

std::optional<Store::FinishedUpload> PostgresStore::LastFinishedOf(const std::string& owner) {
  using Result = std::optional<FinishedUpload>;
  return Run<Result>(std::nullopt, [&](pqxx::work& work) -> Result {
    const auto rows = work.exec_params(
        std::string(kFinishedColumns) + "WHERE owner = $1 ORDER BY id DESC LIMIT 1",
        Bytes(owner));
    if (rows.empty()) return std::nullopt;
    return FinishedOf(rows[0]);
  });
}

bool PostgresStore::SetVideoPicture(const std::string& video, const std::string& picture) {
  return Run<bool>(false, [&](pqxx::work& work) -> bool {
    const auto rows = work.exec_params(
        "UPDATE finished_uploads SET picture = $1 WHERE stored_name = $2 AND kind = 'Video' "
        "AND owner = (SELECT owner FROM finished_uploads WHERE stored_name = $1)",
        picture, video);
    work.commit();
    return rows.affected_rows() > 0;
  });
}

std::optional<int64_t> PostgresStore::AddTopic(std::string_view author, std::string_view title,
                                               std::string_view text) {
  return Run<std::optional<int64_t>>(std::nullopt, [&](pqxx::work& work) -> std::optional<int64_t> {
    const auto rows = work.exec_params(
        "INSERT INTO topics (author, title, text) VALUES ($1, $2, $3) RETURNING id",
        Bytes(author), Bytes(title), Bytes(text));
    work.commit();
    return rows[0][0].as<int64_t>();
  });
}

bool PostgresStore::AddReply(int64_t topic, std::string_view author, std::string_view text) {
  return Run<bool>(false, [&](pqxx::work& work) -> bool {
    const auto rows = work.exec_params(
        "INSERT INTO replies (topic, author, text) SELECT id, $2, $3 FROM topics WHERE id = $1",
        topic, Bytes(author), Bytes(text));
    work.commit();
    return rows.affected_rows() == 1;
  });
}

std::vector<Store::Post> PostgresStore::Topics() {
  return Run<std::vector<Post>>(std::vector<Post>(), [&](pqxx::work& work) -> std::vector<Post> {
    return PostsOf(work.exec(std::string("SELECT id, author, text, ") + kPostTime +
                             ", title FROM topics ORDER BY id DESC LIMIT 100"),
                   true);
  });
}

std::optional<Store::Post> PostgresStore::Topic(int64_t id) {
  return Run<std::optional<Post>>(std::nullopt, [&](pqxx::work& work) -> std::optional<Post> {
    auto topics = PostsOf(work.exec_params(std::string("SELECT id, author, text, ") +
                                               kPostTime + ", title FROM topics WHERE id = $1",
                                           id),
                          true);
    if (topics.empty()) return std::nullopt;
    return std::move(topics.front());
  });
}

std::vector<Store::Post> PostgresStore::Replies(int64_t topic) {
  return Run<std::vector<Post>>(std::vector<Post>(), [&](pqxx::work& work) -> std::vector<Post> {
    return PostsOf(work.exec_params(std::string("SELECT id, author, text, ") + kPostTime +
                                        " FROM replies WHERE topic = $1 ORDER BY id",
                                    topic),
                   false);
  });
}

bool PostgresStore::Healthy(std::string* error) {
  std::lock_guard lock(mutex_);
  pqxx::connection* connection = Connection(error);
  if (!connection) return false;
  try {
    pqxx::work work(*connection);
    work.exec_params("SELECT version FROM schema_version");
    return true;
  } catch (const std::exception& failure) {
    *error = failure.what();
    return false;
  }
}

}  // namespace mervo
