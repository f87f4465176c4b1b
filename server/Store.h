#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mervo {

// What the server keeps beyond one request: users, finished uploads and the forum. The server
// talks to its data only through this interface, so where the data lives (SQLite files beside
// the server, or a PostgreSQL database shared by several servers) is chosen when the server
// starts (`--store`, see MakeStore). Every method may be called from any thread.
class Store {
 public:
  // A password as kept: a salted slow hash of the digest the client sends, never the digest.
  struct UserRecord {
    std::string salt;
    int iterations = 0;
    std::string hash;
  };

  struct FinishedUpload {
    std::string owner;       // GBK bytes, as the client sent them
    std::string kind;        // the folder: Music, Video, Pic or Other
    std::string storedName;  // "folder/id.extension" under the data folder
    std::chrono::system_clock::time_point time;
    std::string picture;     // a video's picture, as a stored name; empty when it has none
  };

  struct Post {
    int64_t id = 0;
    std::string author;
    std::string title;  // topics only
    std::string text;
    std::string time;   // UTC, "YYYY-MM-DD HH:MM:SS"
  };

  virtual ~Store() = default;

  // Connects and brings the schema to the newest version; the message says why not. Nothing
  // else may be called before it succeeds.
  virtual bool Open(std::string* error) = 0;

  // Stores the user's password; with `replace` false an existing name is refused with the
  // message "the name is taken".
  virtual bool PutUser(std::string_view name, const UserRecord& record, bool replace,
                       std::string* error) = 0;
  virtual std::optional<UserRecord> FindUser(std::string_view name) = 0;

  virtual bool AddFinished(const FinishedUpload& upload) = 0;
  // Newest first, at most `count`.
  virtual std::vector<FinishedUpload> RecentFinished(size_t count) = 0;
  virtual std::optional<FinishedUpload> FindFinished(const std::string& storedName) = 0;
  virtual std::optional<FinishedUpload> LastFinishedOf(const std::string& owner) = 0;
  // Records the picture shown with a video of the same owner; false when there is no such
  // video.
  virtual bool SetVideoPicture(const std::string& video, const std::string& picture) = 0;

  // The forum's texts are UTF-8 as the browser sent them.
  virtual std::optional<int64_t> AddTopic(std::string_view author, std::string_view title,
                                          std::string_view text) = 0;
  virtual bool AddReply(int64_t topic, std::string_view author, std::string_view text) = 0;
  // The newest topics first, at most a hundred.
  virtual std::vector<Post> Topics() = 0;
  virtual std::optional<Post> Topic(int64_t id) = 0;
  virtual std::vector<Post> Replies(int64_t topic) = 0;

  // Whether the store answers; the reason when it does not.
  virtual bool Healthy(std::string* error) = 0;
};

}  // namespace mervo
