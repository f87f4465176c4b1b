#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mervo {

// The whole file, or nothing when it cannot be read. `missing` tells a file that is not there
// (which readers treat as empty) from one that is there but unreadable (which a writer must
// not replace).
std::optional<std::string> ReadWholeFile(const std::string& path, bool* missing = nullptr);

// Replaces the file with `bytes` through a temporary file in the same folder and a rename, so
// a crash leaves either the old or the new file, never half of one. An existing file keeps its
// permissions.
bool ReplaceFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace mervo
