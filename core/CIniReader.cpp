/*
 * Reads keys through one lazily parsed IniDocument and passes the document, not the path, to the
 * Profile functions, so each reader reads its file at most once.
 */
#include "core/CIniReader.h"

#include "core/FileIo.h"
#include "core/GbkCodec.h"
#include "core/Profile.h"

namespace mervo {

int CIniReader::ReadString(std::string_view section, std::string_view key, std::string& out) const {
  out = ProfileReadString(Document(), section, key, "", kMaxStringChars);
  return static_cast<int>(Utf8Length(out));
}

int CIniReader::ReadInt(std::string_view section, std::string_view key, int& out,
                        int defaultValue) const {
  const std::string text =
      ProfileReadString(Document(), section, key, std::to_string(defaultValue), kMaxStringChars);
  out = Atoi(text);
  return static_cast<int>(Utf8Length(text));
}

const IniDocument& CIniReader::Document() const {
  // A missing or unreadable file parses as an empty document, so every read then gives its
  // default.
  if (!doc_) doc_ = IniDocument::FromBytes(ReadWholeFile(path_).value_or(std::string()));
  return *doc_;
}

}  // namespace mervo
