#pragma once

#include "server/Store.h"

#include <pqxx/connection>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace mervo {

// The store in PostgreSQL, for servers that share one community: everything the store keeps is
// in tables of one database, created and migrated by the server (see PostgresSchema). Each
// operation is one transaction on a connection lent from a small pool, so requests served on
// different threads do not wait for each other's round trips; a connection found broken is
// dropped and the next operation opens another.
class PostgresStore : public Store {
 public:
  // `conninfo` is libpq's (key=value pairs or a postgresql:// address). It may hold a password,
  // so it is never put into a message.
  explicit PostgresStore(std::string conninfo);
  ~PostgresStore() override;
  PostgresStore(const PostgresStore&) = delete;
  PostgresStore& operator=(const PostgresStore&) = delete;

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
  // The most connections one server opens: as many as threads that call the store at once.
  static constexpr size_t kMaxConnections = 6;

  // An idle connection, or a new one while fewer than kMaxConnections are open (waiting for
  // one to come back otherwise); nullptr, with the reason, when none can be opened.
  std::unique_ptr<pqxx::connection> Borrow(std::string* error);
  void GiveBack(std::unique_ptr<pqxx::connection> connection);

  // Runs `body` on a borrowed connection, in a transaction when it takes a pqxx::work; `failed`
  // (with the reason in `error`, when given) when it throws or no connection can be had.
  template <typename Result, typename Body>
  Result Run(Result failed, Body&& body, std::string* error = nullptr);

  const std::string conninfo_;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<pqxx::connection>> idle_;
  size_t open_ = 0;
};

}  // namespace mervo
