#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mervo {

// A Windows-style INI file held as its original GBK bytes, line by line. Sections and keys are
// matched without regard to case (the first match wins); values come back trimmed, in UTF-8.
// Changing a value rewrites that one line only: every other line, comments, blank lines and
// lines the parser does not understand, goes back byte for byte, even when it is not valid GBK.
class IniDocument {
 public:
  IniDocument() = default;
  static IniDocument FromBytes(std::string_view gbk);

  std::optional<std::string> Value(std::string_view section, std::string_view key) const;

  // False, and the document unchanged, when a name or the value holds a line break (it would
  // turn into lines of its own) or a character GBK cannot hold.
  bool SetValue(std::string_view section, std::string_view key, std::string_view value);

  std::string ToBytes() const;

  // Whether SetValue can store this text as a value.
  static bool CanStore(std::string_view value);

 private:
  enum class Kind { kOther, kSection, kKey };
  struct Line {
    std::string raw;     // the line's bytes without its line ending
    std::string ending;  // "\r\n", "\n", or empty for a last line without one
    Kind kind = Kind::kOther;
    std::string name;       // section or key name, trimmed, in UTF-8
    size_t valueStart = 0;  // for keys: where the value begins in raw (after '=')
  };

  static Line ParseLine(std::string raw);
  std::optional<size_t> FindSection(std::string_view section) const;
  // Index of the key line within the section whose header is at `header`.
  std::optional<size_t> FindKey(size_t header, std::string_view key) const;

  // Adds a line at `index`, giving it and the line before it the file's line ending.
  void InsertLine(size_t index, std::string raw);

  std::vector<Line> lines_;
  std::string eol_ = "\n";  // the first line ending of the file, for lines added to it
};

}  // namespace mervo
