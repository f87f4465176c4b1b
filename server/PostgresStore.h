#pragma once

#include "server/Store.h"

#include <pqxx/connection>

#include <memory>
#include <mutex>

namespace mervo {

// The store in PostgreSQL, for servers that share one community: users, finished uploads and
// the forum are tables of one database, created and migrated by the server (see
// PostgresSchema). One connection, used under one lock; a connection lost between calls is
// made again by the next call.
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
  // The open connection, made again when it was lost; nullptr (with the reason) when none can
  // be had. Called with the lock held.
  pqxx::connection* Connection(std::string* error);

  // Runs `body` on a transaction of the connection under the lock; `failed` when it throws or
  // no connection can be had.
  template <typename Result, typename Body>
  Result Run(Result failed, Body&& body);

  const std::string conninfo_;
  std::mutex mutex_;
  std::unique_ptr<pqxx::connection> connection_;
};

}  // namespace mervo
