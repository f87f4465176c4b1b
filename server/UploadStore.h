#pragma once

#include "net/Message.h"
#include "server/Store.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mervo {

// Uploads, one at a time per user, their state in the store. Files are named by the server
// alone ("<folder>/<random id>.<extension>" under the data folder); a client's remote name only
// picks the folder among Music, Video, Pic and Other and gives the extension if that is plain
// letters and digits, so no remote name can reach outside the data folder.
//
// Servers sharing a store share the data folder too: any of them may receive any block. A block
// is written at its own offset of the upload's part file, opened and closed for that one write,
// so writes of several servers (on a network file system too) never overlap and are visible to
// the others once closed; the store tells exactly one server that the last block is in, and that
// one finishes the file.
class UploadStore {
 public:
  // The most blocks one upload may have: 100 MiB.
  static constexpr uint32_t kMaxBlocks = 102400;

  enum class Outcome { kRefused, kTaken, kCompleted, kFailed };

  UploadStore(std::string dataDir, Store& store) : dataDir_(std::move(dataDir)), store_(store) {}

  // Creates the data folder's sub-folders; false when it cannot.
  bool Prepare(std::string* error);
  // Removes the part files of no upload in progress; false when the store does not answer. The
  // store must be open.
  bool RemoveAbandonedParts(std::string* error);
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
    std::string user;        // UTF-8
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
  std::string PartPath(const std::string& id) const;
  Outcome Finish(const std::string& user, const Store::Upload& upload);
  // Ends the upload (`id` only, when not empty) and removes its part file.
  void Drop(const std::string& user, const std::string& id);

  const std::string dataDir_;
  Store& store_;
};

}  // namespace mervo
