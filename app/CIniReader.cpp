/*
 * Reads settings from the file at path_ through ProfileReadString, capped at kMaxStringChars. Each
 * call returns the number of UTF-8 characters in the text it read.
 */
#include "app/CIniReader.h"

#include "app/GbkCodec.h"
#include "app/Profile.h"

namespace mervo {

int CIniReader::ReadString(std::string_view section, std::string_view key,
                           std::string& out) const {
  out = ProfileReadString(path_, section, key, "", kMaxStringChars);
  return static_cast<int>(Utf8Length(out));
}

int CIniReader::ReadInt(std::string_view section, std::string_view key, int& out,
                        int defaultValue) const {
  const std::string text =
      ProfileReadString(path_, section, key, std::to_string(defaultValue), kMaxStringChars);
  // A missing key reads back as the default's decimal text, so Atoi returns the default. The
  // returned length is the length of that text.
  out = Atoi(text);
  return static_cast<int>(Utf8Length(text));
}

}  // namespace mervo
