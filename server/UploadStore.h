#pragma once

#include "net/Message.h"
#include "server/Store.h"

#include <cstdint>
#include <chrono>
#include <map>
#include <optional>
#include <mutex>
#include <string>
#include <vector>

namespace mervo {

// Uploads in progress (in memory) and finished (in the store), one upload at a time per user. Files are named by the
// server alone ("<folder>/<random id>.<extension>" under the data folder); a client's remote
// name only picks the folder among Music, Video, Pic and Other and gives the extension if that
// is plain letters and digits, so no remote name can reach outside the data folder.
class UploadStore {
 public:
  // The most blocks one upload may have: 100 MiB.
  static constexpr uint32_t kMaxBlocks = 102400;

  enum class Outcome { kRefused, kTaken, kCompleted, kFailed };

  UploadStore(std::string dataDir, Store& store);
  ~UploadStore();
  UploadStore(const UploadStore&) = delete;
  UploadStore& operator=(const UploadStore&) = delete;

  // Creates the data folder's sub-folders; false when it cannot.
  bool Prepare(std::string* error);
  // Begins an upload (replacing one the user had in progress). An upload of no blocks is
  // complete at once.
  Outcome Start(const std::string& user, const std::string& remoteName, uint32_t blockCount);
  // kCompleted when this block was the last one missing; kFailed when the file could not be
  // stored (the upload is then dropped).
  Outcome PutBlock(const std::string& user, const BlockRecord& block);
  void Cancel(const std::string& user);
  // Where the user's last finished upload can be fetched on the web site; empty when none.
  std::string LastUrl(const std::string& user);

  // A finished upload as the web site lists it.
  struct Finished {
    std::string user;        // GBK bytes, as the client sent them
    std::string url;         // as LastUrl gives it
    std::string folder;      // Music, Video, Pic or Other
    std::chrono::system_clock::time_point time;
    std::string pictureUrl;  // a video's picture; empty when it has none
  };
  // The finished uploads, newest first, at most `count`.
  std::vector<Finished> Recent(size_t count);
  std::optional<Finished> FindFinished(const std::string& url);
  // Shows the picture at `pictureUrl` with the video at `videoUrl`, when both are finished
  // uploads of one user; false otherwise.
  bool SetVideoPicture(const std::string& videoUrl, const std::string& pictureUrl);

  // The stored file of an address given by LastUrl; empty for any other text.
  std::string PathOfUrl(const std::string& url) const;

 private:
  struct Upload {
    std::string remoteName;
    std::string partPath;      // under the incoming folder until the last block is in
    std::string relativePath;  // folder/id.extension
    uint32_t blockCount = 0;
    uint32_t missing = 0;
    std::vector<bool> received;
    int fd = -1;
  };

  Outcome Finish(const std::string& user, Upload& upload);
  void Drop(const std::string& user);

  const std::string dataDir_;
  std::mutex mutex_;
  std::map<std::string, Upload> uploads_;
  Store& store_;
};

}  // namespace mervo
