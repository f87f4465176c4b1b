#pragma once

#include "core/IniDocument.h"

#include <optional>
#include <string>
#include <string_view>

namespace mervo {

// Reader bound to one INI file by its full path. It opens nothing until asked; the first read
// parses the file and later reads use that, because the skin loader reads hundreds of keys of
// one file in a row. A reader is made for one such run of reads and then dropped, so a file
// changed afterwards is read afresh by the next reader.
class CIniReader {
 public:
  explicit CIniReader(std::string path) : path_(std::move(path)) {}

  // The key's text (default empty), cut to 399 characters. Returns its length in characters.
  int ReadString(std::string_view section, std::string_view key, std::string& out) const;

  // The key's text with the decimal text of `defaultValue` as the default, converted with atoi:
  // a key present but empty or not numeric gives 0, not the default. Returns the length of the
  // text read.
  int ReadInt(std::string_view section, std::string_view key, int& out, int defaultValue) const;

  const std::string& Path() const { return path_; }

  static constexpr size_t kMaxStringChars = 399;

 private:
  const IniDocument& Document() const;

  std::string path_;
  mutable std::optional<IniDocument> doc_;
};

}  // namespace mervo
