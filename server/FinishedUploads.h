#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace mervo {

// The finished uploads, kept in the server's database so that the site still lists them, and
// a client can still ask for its last address, after the server restarts.
class FinishedUploads {
 public:
  struct Item {
    std::string owner;       // GBK bytes, as the client sent them
    std::string kind;        // the folder: Music, Video, Pic or Other
    std::string storedName;  // "folder/id.extension" under the data folder
    std::chrono::system_clock::time_point time;
    std::string picture;     // a video's picture, as a stored name; empty when it has none
  };

  FinishedUploads() = default;
  ~FinishedUploads();
  FinishedUploads(const FinishedUploads&) = delete;
  FinishedUploads& operator=(const FinishedUploads&) = delete;

  bool Open(const std::string& path, std::string* error);
  bool Add(const Item& item);
  // Newest first, at most `count`.
  std::vector<Item> Recent(size_t count);
  std::optional<Item> Find(const std::string& storedName);
  std::optional<Item> LastOf(const std::string& owner);
  // Records the picture shown with a video of the same owner; false when there is no such
  // video.
  bool SetPicture(const std::string& video, const std::string& picture);

 private:
  // `sql` follows the selection of every column; `bind` binds its parameters.
  std::vector<Item> Query(const char* sql, const std::function<void(sqlite3_stmt*)>& bind);

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
};

}  // namespace mervo
