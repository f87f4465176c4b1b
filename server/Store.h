#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mervo {

// What the server keeps beyond one request: users, client and web sessions, uploads in progress
// and finished, and the forum. The server keeps nothing of the community in its own memory, so
// any number of servers sharing one store serve the same community. Where the data lives
// (SQLite files beside the server, or a PostgreSQL database shared by several servers) is
// chosen when the server starts (`--store`, see MakeStore). Every method may be called from any
// thread.
class Store {
 public:
  // Wall-clock times, so that servers on several machines (clocks kept in step) agree on them.
  using Clock = std::chrono::system_clock;
  static constexpr std::chrono::milliseconds kTouchResolution{100};
  // Times are kept as milliseconds since 1970.
  static int64_t MillisecondsOf(Clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
  }

  // A password as kept: a salted slow hash of the digest the client sends, never the digest.
  struct UserRecord {
    std::string salt;
    int iterations = 0;
    std::string hash;
  };

  struct FinishedUpload {
    std::string owner;       // the user's name (UTF-8), as the users table has it
    std::string kind;        // the folder: Music, Video, Pic or Other
    std::string storedName;  // "folder/id.extension" under the data folder
    std::chrono::system_clock::time_point time;
    std::string picture;     // a video's picture, as a stored name; empty when it has none
  };

  // A client logged in: its user (UTF-8) and the address (network order) it logged in from.
  struct Session {
    std::string user;
    uint32_t address = 0;
  };

  // An upload in progress. Its blocks are written into the part file named by `id` in the data
  // folder's incoming folder, each at its own offset, by whichever server receives it.
  struct Upload {
    std::string id;
    std::string remoteName;  // as the client named it
    std::string storedName;  // "folder/id.extension" once it is finished
    uint32_t blockCount = 0;
  };

  enum class BlockMark {
    kGone,    // no such upload in progress: cancelled, replaced or finished
    kMarked,  // noted (or noted before)
    kLast,    // noted, and it was the last one missing
    kFailed,  // the store did not answer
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

  // Client sessions, one per user. Touching a session notes that its user was heard from
  // `address`; it fails when the user is not logged in from there. A session noted less than
  // kTouchResolution before is not written again: a client uploading sends hundreds of requests
  // a second, and idleness is measured in seconds.
  virtual bool StartSession(const Session& session, Clock::time_point now) = 0;
  virtual bool TouchSession(const Session& session, Clock::time_point now) = 0;
  // Ends and returns the sessions last heard before `cutoff`. However many servers sweep at
  // once, each session is returned to exactly one of them.
  virtual std::vector<Session> TakeIdleSessions(Clock::time_point cutoff) = 0;

  // Web site sessions: the key is a digest of the visitor's cookie (the cookie itself is never
  // kept); a session started before `expiredBefore` is not found, and starting one removes
  // those.
  virtual bool StartWebSession(std::string_view key, std::string_view user, Clock::time_point now,
                               Clock::time_point expiredBefore) = 0;
  virtual std::optional<std::string> WebSessionUser(std::string_view key,
                                                    Clock::time_point expiredBefore) = 0;

  // Makes `upload` the owner's one upload in progress. The upload it replaces, if any, is given
  // back (its part file is the caller's to remove). False when the store fails.
  virtual bool BeginUpload(std::string_view owner, const Upload& upload,
                           std::optional<Upload>* replaced) = 0;
  virtual std::optional<Upload> FindUpload(std::string_view owner) = 0;
  // Gives the owner's upload `renamed.id` another remote and stored name, as long as none of its
  // blocks is in yet; false otherwise.
  virtual bool RenameUpload(std::string_view owner, const Upload& renamed) = 0;
  // Notes block `index` of upload `id` as received. Of any number of servers noting blocks of
  // one upload at once, exactly one is told kLast.
  virtual BlockMark MarkBlock(std::string_view id, uint32_t index) = 0;
  // Ends the owner's upload in progress (only if it is upload `id`, when `id` is not empty) and
  // gives it back.
  virtual std::optional<Upload> EndUpload(std::string_view owner, std::string_view id) = 0;
  // The ids of every upload in progress; nothing when the store did not answer.
  virtual std::optional<std::vector<std::string>> UploadIds() = 0;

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
