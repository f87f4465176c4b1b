#pragma once

#include "server/Store.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <mutex>

struct sqlite3;
struct sqlite3_stmt;

namespace mervo {

// The store in SQLite, the embedded default: users and finished uploads in the server database
// (versioned, see SqliteSchema), the forum in a file of its own. One connection each, used
// under one lock.
class SqliteStore : public Store {
 public:
  SqliteStore(std::string databasePath, std::string forumPath);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  // Opens (or creates) both files, migrating the server database.
  bool Open(std::string* error) override;

  bool PutUser(std::string_view name, const UserRecord& record, bool replace,
               std::string* error) override;
  std::optional<UserRecord> FindUser(std::string_view name) override;

  bool StartSession(const Session& session, Clock::time_point now) override;
  bool TouchSession(const Session& session, Clock::time_point now) override;
  std::vector<Session> TakeIdleSessions(Clock::time_point cutoff) override;

  bool StartWebSession(std::string_view key, std::string_view user, Clock::time_point now,
                       Clock::time_point expiredBefore) override;
  std::optional<std::string> WebSessionUser(std::string_view key,
                                            Clock::time_point expiredBefore) override;

  bool BeginUpload(std::string_view owner, const Upload& upload,
                   std::optional<Upload>* replaced) override;
  std::optional<Upload> FindUpload(std::string_view owner) override;
  bool RenameUpload(std::string_view owner, const Upload& renamed) override;
  BlockMark MarkBlock(std::string_view id, uint32_t index) override;
  std::optional<Upload> EndUpload(std::string_view owner, std::string_view id) override;
  std::optional<std::vector<std::string>> UploadIds() override;

  bool AddFinished(const FinishedUpload& upload) override;
  std::vector<FinishedUpload> RecentFinished(size_t count) override;
  std::optional<FinishedUpload> FindFinished(const std::string& storedName) override;
  std::optional<FinishedUpload> LastFinishedOf(const std::string& owner) override;
  bool SetVideoPicture(const std::string& video, const std::string& picture) override;

  std::optional<int64_t> AddTopic(std::string_view author, std::string_view title,
                                  std::string_view text) override;
  bool AddReply(int64_t topic, std::string_view author, std::string_view text) override;
  std::vector<Post> Topics() override;
  std::optional<Post> Topic(int64_t id) override;
  std::vector<Post> Replies(int64_t topic) override;

  bool Healthy(std::string* error) override;

 private:
  // Statements are prepared once and kept: parsing costs more than most of them take to run.
  struct ResetStatement {
    void operator()(sqlite3_stmt* statement) const;
  };
  using Statement = std::unique_ptr<sqlite3_stmt, ResetStatement>;
  // The statement for `sql` on `db`, ready for its parameters; nullptr when it does not
  // prepare. Called with the lock held.
  Statement Prepare(sqlite3* db, const std::string& sql);

  // `sql` follows the selection of every column; `bind` binds its parameters.
  std::vector<FinishedUpload> QueryFinished(const char* sql,
                                            const std::function<void(sqlite3_stmt*)>& bind);
  std::vector<Post> QueryPosts(const char* sql, int64_t id, bool withTitle);
  std::optional<Upload> FindUploadLocked(std::string_view owner);

  const std::string databasePath_;
  const std::string forumPath_;
  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  sqlite3* forum_ = nullptr;
  std::map<std::pair<sqlite3*, std::string>, sqlite3_stmt*> statements_;
};

}  // namespace mervo
