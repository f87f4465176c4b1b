/*
 * Wraps POSIX calls for whole-file reads, guarded opens and atomic replacement. ReadWholeFile
 * tells absence from other failures; CreateReplacement resolves links and makes a uniquely named
 * temporary with the right mode beside the target; ReplaceFileAtomically writes, syncs and renames
 * that temporary, and removes it on any failure so no stray file stays behind.
 */
#include "core/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace mervo {
namespace {

// As many as the kernel follows itself.
constexpr int kMaxLinkHops = 40;
// Each attempt draws a fresh random suffix; EEXIST moves to the next attempt, any other error ends
// at once.
constexpr int kTemporaryAttempts = 100;

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path, bool* missing) {
  if (missing) *missing = false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // ENOTDIR counts as missing too: when a component of the path is a plain file, the file cannot
    // exist.
    if (missing) *missing = (errno == ENOENT || errno == ENOTDIR);
    return std::nullopt;
  }
  std::string data;
  char buf[16384];
  // Reads until end of file and retries reads interrupted by a signal; any other read error drops
  // what was read.
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      data.append(buf, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      ::close(fd);
      return std::nullopt;
    }
  }
  ::close(fd);
  return data;
}

std::FILE* OpenRegularFile(const std::string& path, uint64_t* size, std::string* error) {
  // Non-blocking, so that a FIFO without a writer cannot hold the opening; the descriptor is
  // checked before anything is read from it (for a regular file the flag changes nothing).
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    if (error) *error = path + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    if (error) *error = path + ": not a regular file";
    return nullptr;
  }
  // On success the FILE owns the descriptor, so the caller closes it with fclose.
  std::FILE* file = ::fdopen(fd, "rb");
  if (!file) {
    if (error) *error = path + ": " + std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  if (size) *size = static_cast<uint64_t>(st.st_size);
  return file;
}

std::optional<FileReplacement> CreateReplacement(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<FileReplacement> {
    if (error) *error = path + ": " + why;
    return std::nullopt;
  };
  // Renaming onto a link would replace the link; the new content belongs to what it names.
  std::filesystem::path target(path);
  std::error_code ec;
  for (int hops = 0; std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec));
       ++hops) {
    if (hops == kMaxLinkHops) return fail("too many levels of symbolic links");
    const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
    if (ec) return fail(ec.message());
    // A relative link target is resolved against the link's own folder, not the current directory.
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  FileReplacement replacement{target.string(), {}};
  struct stat st {};
  const bool exists = ::stat(replacement.target.c_str(), &st) == 0;
  // A target that does not exist yet is allowed; its temporary then keeps the mode the umask
  // leaves.
  if (exists && !S_ISREG(st.st_mode)) return fail("not a regular file");

  std::random_device random;
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    char suffix[16];
    // Example: a draw of 0x1a2b gives the suffix ".00001a2b", nine characters within the 16-byte
    // buffer.
    std::snprintf(suffix, sizeof suffix, ".%08x", random());
    replacement.temporary = replacement.target + suffix;
    // Created with 0666 the kernel applies the umask, as for any new file.
    const int fd = ::open(replacement.temporary.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return fail(std::string("cannot create a temporary file beside it: ") + std::strerror(errno));
    }
    const bool ok = !exists || ::fchmod(fd, st.st_mode & 07777) == 0;
    ::close(fd);
    if (!ok) {
      ::unlink(replacement.temporary.c_str());
      return fail("cannot give the temporary file the mode of the file it replaces");
    }
    return replacement;
  }
  return fail("cannot create a temporary file beside it");
}

bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
  const auto replacement = CreateReplacement(path, nullptr);
  if (!replacement) return false;
  // Reopened by name and truncated, so the file created empty is written from its start.
  const int fd = ::open(replacement->temporary.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  bool ok = fd >= 0;
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0)
      done += static_cast<size_t>(n);
    else if (n < 0 && errno != EINTR)
      ok = false;
  }
  ok = ok && ::fsync(fd) == 0;
  // Close runs even after a failed write or sync, so the descriptor is not leaked; a failed close
  // also fails the call.
  ok = (fd >= 0 && ::close(fd) == 0) && ok;
  ok = ok && ::rename(replacement->temporary.c_str(), replacement->target.c_str()) == 0;
  if (!ok) ::unlink(replacement->temporary.c_str());
  return ok;
}

}  // namespace mervo
