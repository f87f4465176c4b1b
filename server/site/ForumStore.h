#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace mervo::site {

// The forum's topics and replies in SQLite. Texts are UTF-8 as the browser sent them; they are
// escaped where they are shown.
class ForumStore {
 public:
  struct Post {
    int64_t id = 0;
    std::string author;
    std::string title;  // topics only
    std::string text;
    std::string time;   // UTC, "YYYY-MM-DD HH:MM:SS"
  };

  ForumStore() = default;
  ~ForumStore();
  ForumStore(const ForumStore&) = delete;
  ForumStore& operator=(const ForumStore&) = delete;

  bool Open(const std::string& path, std::string* error);
  std::optional<int64_t> AddTopic(std::string_view author, std::string_view title,
                                  std::string_view text);
  bool AddReply(int64_t topic, std::string_view author, std::string_view text);
  std::vector<Post> Topics();
  std::optional<Post> Topic(int64_t id);
  std::vector<Post> Replies(int64_t topic);

 private:
  std::vector<Post> Query(const char* sql, int64_t id, bool withTitle);

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
};

}  // namespace mervo::site
