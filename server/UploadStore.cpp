#include "server/UploadStore.h"

#include "core/AsciiCase.h"

#include <fcntl.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>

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

std::string RandomId() {
  unsigned char bytes[8];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
  char text[2 * sizeof bytes + 1];
  for (size_t i = 0; i < sizeof bytes; ++i) std::snprintf(text + 2 * i, 3, "%02x", bytes[i]);
  return text;
}

}  // namespace

UploadStore::UploadStore(std::string dataDir, Store& store)
    : dataDir_(std::move(dataDir)), store_(store) {}

UploadStore::~UploadStore() {
  for (auto& [user, upload] : uploads_) {
    ::close(upload.fd);
    ::unlink(upload.partPath.c_str());
  }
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
  // Pieces left by a server that stopped mid-upload can never be finished.
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(dataDir_) / kIncomingFolder,
                                           failure))
    std::filesystem::remove_all(entry.path(), failure);
  return true;
}

UploadStore::Outcome UploadStore::Start(const std::string& user, const std::string& remoteName,
                                        uint32_t blockCount) {
  if (remoteName.empty() || !RemoteNameFits(remoteName) || blockCount > kMaxBlocks)
    return Outcome::kRefused;
  const std::string id = RandomId();
  if (id.empty()) return Outcome::kRefused;
  std::lock_guard lock(mutex_);
  Drop(user);
  Upload upload;
  upload.remoteName = remoteName;
  upload.partPath = dataDir_ + "/" + kIncomingFolder + "/" + id;
  upload.relativePath = FolderOf(remoteName) + "/" + id + "." + ExtensionOf(remoteName);
  upload.blockCount = blockCount;
  upload.missing = blockCount;
  upload.received.assign(blockCount, false);
  upload.fd = ::open(upload.partPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (upload.fd < 0) return Outcome::kRefused;
  auto& stored = uploads_[user] = std::move(upload);
  if (blockCount == 0) return Finish(user, stored);
  return Outcome::kTaken;
}

UploadStore::Outcome UploadStore::PutBlock(const std::string& user, const BlockRecord& block) {
  std::lock_guard lock(mutex_);
  const auto found = uploads_.find(user);
  if (found == uploads_.end()) return Outcome::kRefused;
  Upload& upload = found->second;
  const bool last = block.index + 1 == upload.blockCount;
  // The announcement's name has no length, so a name that came split across packets may have
  // been cut short; every block carries the whole name in a fixed field. A block whose name
  // continues the announced one completes it before anything is stored under it.
  if (upload.missing == upload.blockCount && block.remoteName.size() > upload.remoteName.size() &&
      block.remoteName.compare(0, upload.remoteName.size(), upload.remoteName) == 0) {
    const size_t idStart = upload.relativePath.find('/') + 1;
    const std::string id =
        upload.relativePath.substr(idStart, upload.relativePath.find('.', idStart) - idStart);
    upload.remoteName = block.remoteName;
    upload.relativePath = FolderOf(block.remoteName) + "/" + id + "." + ExtensionOf(block.remoteName);
  }
  if (block.index >= upload.blockCount || block.remoteName != upload.remoteName ||
      block.length == 0 || block.length > kBlockDataBytes ||
      (!last && block.length != kBlockDataBytes))
    return Outcome::kRefused;
  const off_t offset = static_cast<off_t>(block.index) * kBlockDataBytes;
  if (::pwrite(upload.fd, block.data.data(), block.length, offset) !=
      static_cast<ssize_t>(block.length)) {
    Drop(user);
    return Outcome::kFailed;
  }
  if (!upload.received[block.index]) {
    upload.received[block.index] = true;
    --upload.missing;
  }
  return upload.missing == 0 ? Finish(user, upload) : Outcome::kTaken;
}

UploadStore::Outcome UploadStore::Finish(const std::string& user, Upload& upload) {
  const std::string finalPath = dataDir_ + "/" + upload.relativePath;
  const bool synced = ::fsync(upload.fd) == 0;
  const bool closed = ::close(upload.fd) == 0;
  upload.fd = -1;
  const bool stored =
      synced && closed && ::rename(upload.partPath.c_str(), finalPath.c_str()) == 0;
  const std::string relativePath = upload.relativePath;
  Drop(user);
  if (!stored) return Outcome::kFailed;
  const Store::FinishedUpload item{user, relativePath.substr(0, relativePath.find('/')),
                                   relativePath, std::chrono::system_clock::now(), {}};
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

void UploadStore::Drop(const std::string& user) {
  const auto found = uploads_.find(user);
  if (found == uploads_.end()) return;
  Upload& upload = found->second;
  if (upload.fd >= 0) ::close(upload.fd);
  ::unlink(upload.partPath.c_str());
  uploads_.erase(found);
}

void UploadStore::Cancel(const std::string& user) {
  std::lock_guard lock(mutex_);
  Drop(user);
}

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
