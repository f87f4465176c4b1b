#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace mervo {

// The whole file, or nothing when it cannot be read. `missing` tells a file that is not there
// (which readers treat as empty) from one that is there but unreadable (which a writer must
// not replace).
std::optional<std::string> ReadWholeFile(const std::string& path, bool* missing = nullptr);

// Opens an existing regular file for reading, and gives its size. A FIFO, device or folder is
// refused ("not a regular file") without ever blocking on it. Null, with `error` set to the
// path and the reason, when it cannot be opened.
std::FILE* OpenRegularFile(const std::string& path, uint64_t* size, std::string* error);

// A file that is replaced through a temporary file and a rename: where the new file goes, and
// the temporary beside it.
struct FileReplacement {
  std::string target;
  std::string temporary;
};

// Follows symbolic links in `path` to the file they name (the link stays), refuses a target that
// exists but is not a regular file, and creates an empty temporary file beside the target with
// the mode the target will keep: an existing file's own, else what the umask leaves of 0666.
// Renaming the temporary onto the target then replaces nothing but the file's content.
std::optional<FileReplacement> CreateReplacement(const std::string& path, std::string* error);

// Replaces the file with `bytes` through CreateReplacement, a sync and a rename, so a crash
// leaves either the old or the new file, never half of one.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace mervo
