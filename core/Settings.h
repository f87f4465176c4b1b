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

// The MP3 encoder library the engines load (key of section Mervo), and its default.
inline constexpr std::string_view kMp3EncoderLibraryKey = "Mp3EncoderLibrary";
inline constexpr std::string_view kDefaultMp3EncoderLibrary = "libmp3lame.so.0";
std::string ReadMp3EncoderLibraryName(const std::string& configFile);

}  // namespace mervo
