/*
 * Parses GBK bytes into Line records that keep each line's raw bytes and ending, and serializes by
 * joining them back, so lines left alone round-trip exactly. Lookups scan linearly: FindSection
 * takes the first matching header and FindKey stops at the next header. SetValue converts to GBK
 * and validates, then either rewrites one key line in place or adds lines through InsertLine,
 * which keeps line endings consistent.
 */
#include "core/IniDocument.h"

#include "core/AsciiCase.h"
#include "core/GbkCodec.h"

namespace mervo {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

std::string Decode(std::string_view gbk) {
  // Pure ASCII skips iconv; non-ASCII bytes are converted, and invalid ones become U+FFFD.
  return IsAscii(gbk) ? std::string(gbk) : GbkToUtf8(gbk);
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

IniDocument::Line IniDocument::ParseLine(std::string raw) {
  Line line;
  line.raw = std::move(raw);
  const std::string_view text = Trim(line.raw);
  // A line is a section when its first non-blank byte is '['; the name runs to the first ']', or
  // to the end when there is none, so "[ Main ] x" gives "Main".
  if (!text.empty() && text.front() == '[') {
    const std::string_view inner = text.substr(1);
    line.kind = Kind::kSection;
    line.name = Decode(Trim(inner.substr(0, inner.find(']'))));
    return line;
  }
  // Any other line with '=' is a key split at its first '=', so a value may itself hold '='; a
  // line without one stays kOther and never matches.
  const size_t eq = line.raw.find('=');
  if (eq != std::string::npos) {
    line.kind = Kind::kKey;
    line.name = Decode(Trim(std::string_view(line.raw).substr(0, eq)));
    line.valueStart = eq + 1;
  }
  return line;
}

IniDocument IniDocument::FromBytes(std::string_view gbk) {
  IniDocument doc;
  const size_t firstNl = gbk.find('\n');
  // Only the first line ending sets eol_: when the first line ends in \r\n, added lines get \r\n
  // even if later lines use \n.
  if (firstNl != std::string_view::npos && firstNl > 0 && gbk[firstNl - 1] == '\r')
    doc.eol_ = "\r\n";
  size_t start = 0;
  while (start < gbk.size()) {
    size_t end = gbk.find('\n', start);
    const bool hasEol = end != std::string_view::npos;
    if (!hasEol) end = gbk.size();
    std::string_view raw = gbk.substr(start, end - start);
    std::string ending = hasEol ? "\n" : "";
    // A \r is dropped only before \n, so a stray \r anywhere else stays in raw and is written back
    // unchanged.
    if (hasEol && !raw.empty() && raw.back() == '\r') {
      raw.remove_suffix(1);
      ending = "\r\n";
    }
    doc.lines_.push_back(ParseLine(std::string(raw)));
    doc.lines_.back().ending = std::move(ending);
    // A trailing \n ends the loop with no extra empty line, so ToBytes gives back the same bytes.
    start = end + 1;
  }
  return doc;
}

std::optional<size_t> IniDocument::FindSection(std::string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].kind == Kind::kSection && EqualsIgnoringAsciiCase(lines_[i].name, section))
      return i;
  return std::nullopt;
}

std::optional<size_t> IniDocument::FindKey(size_t header, std::string_view key) const {
  for (size_t i = header + 1; i < lines_.size() && lines_[i].kind != Kind::kSection; ++i)
    if (lines_[i].kind == Kind::kKey && EqualsIgnoringAsciiCase(lines_[i].name, key)) return i;
  return std::nullopt;
}

std::optional<std::string> IniDocument::Value(std::string_view section,
                                              std::string_view key) const {
  // Names in the file are read trimmed, so the names asked for are too.
  section = Trim(section);
  key = Trim(key);
  const auto header = FindSection(section);
  if (!header) return std::nullopt;
  const auto at = FindKey(*header, key);
  if (!at) return std::nullopt;
  const Line& line = lines_[*at];
  return Decode(Trim(std::string_view(line.raw).substr(line.valueStart)));
}

bool IniDocument::SetValue(std::string_view section, std::string_view key, std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
  const auto gbkSection = Utf8ToGbk(section);
  const auto gbkKey = Utf8ToGbk(key);
  const auto gbkValue = Utf8ToGbk(value);
  if (!gbkSection || !gbkKey || !gbkValue) return false;
  // What would not read back as written: a "]" ending the header early (also as the second
  // byte of a GBK character), a "=" in a key, a key line that reads as a section header.
  if (gbkSection->find(']') != std::string::npos || gbkKey->find('=') != std::string::npos ||
      gbkKey->starts_with('['))
    return false;

  const auto header = FindSection(section);
  if (!header) {
    // A missing section is appended at the end together with its key, each line taking the file's
    // ending.
    InsertLine(lines_.size(), "[" + *gbkSection + "]");
    InsertLine(lines_.size(), *gbkKey + "=" + *gbkValue);
    return true;
  }
  if (const auto at = FindKey(*header, key)) {
    // The key keeps the spelling the file already has.
    Line& line = lines_[*at];
    // Rebuilt from the raw bytes before '=', so the existing spelling and case stay; blanks around
    // the name and the old value are dropped.
    const std::string name(Trim(std::string_view(line.raw).substr(0, line.valueStart - 1)));
    std::string ending = std::move(line.ending);
    line = ParseLine(name + "=" + *gbkValue);
    line.ending = std::move(ending);
    return true;
  }
  // A new key goes after the section's last key, before any blank lines or comments that
  // separate it from the next section.
  size_t insertAt = *header + 1;
  // Example: header at 0, keys at 1 and 2, a blank at 3 and the next header at 4 give insertAt 3,
  // before the blank.
  for (size_t i = *header + 1; i < lines_.size() && lines_[i].kind != Kind::kSection; ++i)
    if (lines_[i].kind == Kind::kKey) insertAt = i + 1;
  InsertLine(insertAt, *gbkKey + "=" + *gbkValue);
  return true;
}

void IniDocument::InsertLine(size_t index, std::string raw) {
  // A last line without an ending gets one first, so the new line does not join onto it.
  if (index > 0 && lines_[index - 1].ending.empty()) lines_[index - 1].ending = eol_;
  Line line = ParseLine(std::move(raw));
  line.ending = eol_;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index), std::move(line));
}

bool IniDocument::CanStore(std::string_view value) {
  return !HasLineBreak(value) && Utf8ToGbk(value).has_value();
}

std::string IniDocument::ToBytes() const {
  std::string out;
  for (const Line& line : lines_) out += line.raw + line.ending;
  return out;
}

}  // namespace mervo
