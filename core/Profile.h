#pragma once

#include <string>
#include <string_view>

namespace mervo {

// The settings-file operations every part of the program uses on an INI file named by its full
// path. Each call reads the file afresh; nothing is cached. A missing file, section or key
// yields the default.

// The key's text, trimmed, cut to its first `maxChars` characters.
std::string ProfileReadString(const std::string& file, std::string_view section,
                              std::string_view key, std::string_view defaultValue, size_t maxChars);

// A missing key yields `defaultValue`; otherwise the number its leading decimal digits form
// (so an empty or non-numeric value is 0).
int ProfileReadInt(const std::string& file, std::string_view section, std::string_view key,
                   int defaultValue);

// Sets one key, creating the file or section as needed and keeping everything else in the file
// as it was. False when nothing was written: the file exists but cannot be read, the text
// cannot be stored (line breaks, characters outside GBK), or the file cannot be replaced.
bool ProfileWriteString(const std::string& file, std::string_view section, std::string_view key,
                        std::string_view value);

// The key's text from an already parsed file, trimmed, cut to `maxChars` characters; the
// default when the key is missing.
class IniDocument;
std::string ProfileReadString(const IniDocument& doc, std::string_view section,
                              std::string_view key, std::string_view defaultValue, size_t maxChars);

// C's atoi without its undefined overflow: leading blanks, an optional sign, digits; anything
// else ends the number; out-of-range values saturate.
int Atoi(std::string_view text);

}  // namespace mervo
