#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mervo {

// Settings and skin files, and text fields on the wire, are in GBK; the program holds UTF-8.

// Bytes that are not valid GBK each become U+FFFD, so a damaged file still reads.
std::string GbkToUtf8(std::string_view gbk);

// Empty when the text is not valid UTF-8 or holds a character GBK cannot represent: such a
// text cannot be stored without changing it.
std::optional<std::string> Utf8ToGbk(std::string_view utf8);

// Number of characters (code points) of a UTF-8 text, and its first `count` characters.
size_t Utf8Length(std::string_view utf8);
std::string Utf8Prefix(std::string_view utf8, size_t count);

}  // namespace mervo
