#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mervo {

// The one settings file, next to the program.
inline constexpr std::string_view kConfigFileName = "config.ini";
// The product section: proxy, remembered-list counts and the remember-password box.
inline constexpr std::string_view kProductSection = "Mervo";
// Text settings are read into 260-character buffers.
inline constexpr size_t kMaxSettingChars = 259;

// Full path of config.ini in the program directory.
std::string ConfigFilePath();

}  // namespace mervo
