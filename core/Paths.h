#pragma once

#include <string>
#include <string_view>

namespace mervo {

// Forms a path under `base` from a relative part written with "\" (or "/") separators, such as
// "\audio\Record.wav", ".\VIDEO\Record.WMV" or "image\Skin1\Main.bmp". The program names one
// file with several letter cases, so each component is matched against what is on disk without
// regard to ASCII case; a component that does not exist yet keeps the case it was given, so a
// new file is named as written.
std::string ResolvePath(std::string_view base, std::string_view relative);

// ResolvePath from the program directory.
std::string ProgramPath(std::string_view relative);

// Whether a file or folder exists at an already resolved path.
bool PathExists(const std::string& path);

}  // namespace mervo
