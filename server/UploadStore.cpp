#include "server/UploadStore.h"

#include "core/AsciiCase.h"
#include "server/Tokens.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <set>

namespace mervo {
namespace {

constexpr const char* kFolders[] = {"Music", "Video", "Pic"};
constexpr const char* kOtherFolder = "Other";
constexpr const char* kIncomingFolder = "incoming";
constexpr const char* kUrlPrefix = "/files/";
constexpr size_t kMaxExtensionChars = 16;

std::string FolderOf(const std::string& remoteName) {
  const std::string first = remoteName.substr(0, remoteName.find('\\'));
  for (const char* folder : kFolders)
    if (EqualsIgnoringAsciiCase(first, folder)) return folder;
  return kOtherFolder;
}

std::string ExtensionOf(const std::string& remoteName) {
  const size_t slash = remoteName.rfind('\\');
  std::string extension = slash == std::string::npos ? "" : remoteName.substr(slash + 1);
  if (extension.empty() || extension.size() > kMaxExtensionChars) return "bin";
  for (char& c : extension) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return "bin";
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return extension;
}

// The stored name in an address given by LastUrl.
std::optional<std::string> StoredNameOf(const std::string& url) {
  const std::string_view prefix = kUrlPrefix;
  if (url.compare(0, prefix.size(), prefix) != 0 || url.size() == prefix.size())
    return std::nullopt;
  return url.substr(prefix.size());
}

UploadStore::Finished FinishedOf(const Store::FinishedUpload& item) {
  return {item.owner, kUrlPrefix + item.storedName, item.kind, item.time,
          item.picture.empty() ? std::string() : kUrlPrefix + item.picture};
}

// One block into the part file. The file is closed before the block counts as received: a
// network file system hands the data on to the other servers at close, and reports a failed
// write there.
bool WriteAt(const std::string& path, const uint8_t* data, size_t length, off_t offset) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::pwrite(fd, data, length, offset) == static_cast<ssize_t>(length);
  return ::close(fd) == 0 && written;
}

}  // namespace

std::string UploadStore::PartPath(const std::string& id) const {
  return dataDir_ + "/" + kIncomingFolder + "/" + id;
}

bool UploadStore::Prepare(std::string* error) {
  std::error_code failure;
  for (const char* folder : {kFolders[0], kFolders[1], kFolders[2], kOtherFolder, kIncomingFolder}) {
    std::filesystem::create_directories(std::filesystem::path(dataDir_) / folder, failure);
    if (failure) {
      *error = "cannot make " + dataDir_ + "/" + folder + ": " + failure.message();
      return false;
    }
  }
  return true;
}

bool UploadStore::RemoveAbandonedParts(std::string* error) {
  // A part file is made after its upload is in the store, so one of no upload was left by a
  // server that stopped between the two, or after its upload ended: nobody can finish it.
  const auto ids = store_.UploadIds();
  if (!ids) {
    *error = "cannot read the uploads in progress from the store";
    return false;
  }
  const std::set<std::string> inProgress(ids->begin(), ids->end());
  std::error_code failure;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(dataDir_) / kIncomingFolder,
                                           failure))
    if (!inProgress.contains(entry.path().filename().string()))
      std::filesystem::remove_all(entry.path(), failure);
  return true;
}

UploadStore::Outcome UploadStore::Start(const std::string& user, const std::string& remoteName,
                                        uint32_t blockCount) {
  if (remoteName.empty() || !RemoteNameFits(remoteName) || blockCount > kMaxBlocks)
    return Outcome::kRefused;
  const std::string id = RandomHex(8);
  if (id.empty()) return Outcome::kRefused;
  const Store::Upload upload{
      id, remoteName, FolderOf(remoteName) + "/" + id + "." + ExtensionOf(remoteName), blockCount};
  std::optional<Store::Upload> replaced;
  if (!store_.BeginUpload(user, upload, &replaced)) return Outcome::kRefused;
  if (replaced) ::unlink(PartPath(replaced->id).c_str());
  const int fd = ::open(PartPath(id).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0 || ::close(fd) != 0) {
    Drop(user, id);
    return Outcome::kRefused;
  }
  if (blockCount == 0) return Finish(user, upload);
  return Outcome::kTaken;
}

UploadStore::Outcome UploadStore::PutBlock(const std::string& user, const BlockRecord& block) {
  auto upload = store_.FindUpload(user);
  if (!upload) return Outcome::kRefused;
  const bool last = block.index + 1 == upload->blockCount;
  // The announcement's name has no length, so a name that came split across packets may have
  // been cut short; every block carries the whole name in a fixed field. A block whose name
  // continues the announced one completes it before anything is stored under it.
  if (block.remoteName.size() > upload->remoteName.size() &&
      block.remoteName.compare(0, upload->remoteName.size(), upload->remoteName) == 0) {
    Store::Upload renamed = *upload;
    renamed.remoteName = block.remoteName;
    renamed.storedName =
        FolderOf(block.remoteName) + "/" + upload->id + "." + ExtensionOf(block.remoteName);
    // Another server may have renamed it first, or taken a block under the old name.
    upload = store_.RenameUpload(user, renamed) ? renamed : store_.FindUpload(user);
    if (!upload) return Outcome::kRefused;
  }
  if (block.index >= upload->blockCount || block.remoteName != upload->remoteName ||
      block.length == 0 || block.length > kBlockDataBytes ||
      (!last && block.length != kBlockDataBytes))
    return Outcome::kRefused;
  const off_t offset = static_cast<off_t>(block.index) * kBlockDataBytes;
  if (!WriteAt(PartPath(upload->id), block.data.data(), block.length, offset)) {
    // No part file: the upload ended meanwhile, cancelled or replaced through another server.
    if (errno == ENOENT) return Outcome::kRefused;
    Drop(user, upload->id);
    return Outcome::kFailed;
  }
  switch (store_.MarkBlock(upload->id, block.index)) {
    case Store::BlockMark::kMarked:
      return Outcome::kTaken;
    case Store::BlockMark::kLast:
      return Finish(user, *upload);
    case Store::BlockMark::kGone:
      return Outcome::kRefused;
    case Store::BlockMark::kFailed:
      break;
  }
  Drop(user, upload->id);
  return Outcome::kFailed;
}

UploadStore::Outcome UploadStore::Finish(const std::string& user, const Store::Upload& upload) {
  const std::string partPath = PartPath(upload.id);
  const std::string finalPath = dataDir_ + "/" + upload.storedName;
  const int fd = ::open(partPath.c_str(), O_WRONLY | O_CLOEXEC);
  const bool synced = fd >= 0 && ::fsync(fd) == 0;
  const bool closed = fd >= 0 && ::close(fd) == 0;
  const bool stored = synced && closed && ::rename(partPath.c_str(), finalPath.c_str()) == 0;
  Drop(user, upload.id);
  if (!stored) return Outcome::kFailed;
  const Store::FinishedUpload item{user,
                                   upload.storedName.substr(0, upload.storedName.find('/')),
                                   upload.storedName,
                                   std::chrono::system_clock::now(),
                                   {}};
  // A file nobody can find again is as good as lost: the client is told it failed.
  if (!store_.AddFinished(item)) {
    ::unlink(finalPath.c_str());
    return Outcome::kFailed;
  }
  return Outcome::kCompleted;
}

std::vector<UploadStore::Finished> UploadStore::Recent(size_t count) {
  std::vector<Finished> recent;
  for (const auto& item : store_.RecentFinished(count)) recent.push_back(FinishedOf(item));
  return recent;
}

std::optional<UploadStore::Finished> UploadStore::FindFinished(const std::string& url) {
  const auto storedName = StoredNameOf(url);
  if (!storedName) return std::nullopt;
  const auto item = store_.FindFinished(*storedName);
  if (!item) return std::nullopt;
  return FinishedOf(*item);
}

bool UploadStore::SetVideoPicture(const std::string& videoUrl, const std::string& pictureUrl) {
  const auto video = StoredNameOf(videoUrl);
  const auto picture = StoredNameOf(pictureUrl);
  return video && picture && store_.SetVideoPicture(*video, *picture);
}

void UploadStore::Drop(const std::string& user, const std::string& id) {
  if (const auto gone = store_.EndUpload(user, id)) ::unlink(PartPath(gone->id).c_str());
}

void UploadStore::Cancel(const std::string& user) { Drop(user, {}); }

std::string UploadStore::LastUrl(const std::string& user) {
  const auto item = store_.LastFinishedOf(user);
  return item ? kUrlPrefix + item->storedName : std::string();
}

std::string UploadStore::PathOfUrl(const std::string& url) const {
  const auto storedName = StoredNameOf(url);
  if (!storedName || storedName->find("..") != std::string::npos ||
      storedName->find('\0') != std::string::npos)
    return {};
  return dataDir_ + "/" + *storedName;
}

}  // namespace mervo
