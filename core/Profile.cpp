/*
 * Implements the profile read and write calls over IniDocument, each rereading the whole file;
 * writers hold one process-wide mutex across read, change and atomic replace. ParseDigits is the
 * shared integer parser and clamps to the int range, so an overflowing value saturates instead of
 * wrapping.
 */
#include "core/Profile.h"

#include "core/FileIo.h"
#include "core/GbkCodec.h"
#include "core/IniDocument.h"

#include <climits>
#include <mutex>
#include <optional>

namespace mervo {
namespace {

// Writers read, change and replace the whole file; two at once would lose one's change.
std::mutex& WriteMutex() {
  static std::mutex mutex;
  return mutex;
}

std::optional<std::string> Lookup(const std::string& file, std::string_view section,
                                  std::string_view key) {
  const auto bytes = ReadWholeFile(file);
  if (!bytes) return std::nullopt;
  return IniDocument::FromBytes(*bytes).Value(section, key);
}

int ParseDigits(std::string_view text, size_t pos, bool negative) {
  long long value = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    value = value * 10 + (text[pos] - '0');
    // Accumulation stops at INT_MAX + 1, the magnitude of INT_MIN: "-99999999999" gives INT_MIN
    // and "99999999999" gives INT_MAX.
    if (value > static_cast<long long>(INT_MAX) + 1) {
      value = static_cast<long long>(INT_MAX) + 1;
      break;
    }
  }
  if (negative) return static_cast<int>(-value);
  return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

}  // namespace

std::string ProfileReadString(const std::string& file, std::string_view section,
                              std::string_view key, std::string_view defaultValue,
                              size_t maxChars) {
  const auto bytes = ReadWholeFile(file);
  return ProfileReadString(IniDocument::FromBytes(bytes.value_or(std::string())), section, key,
                           defaultValue, maxChars);
}

std::string ProfileReadString(const IniDocument& doc, std::string_view section,
                              std::string_view key, std::string_view defaultValue,
                              size_t maxChars) {
  const auto value = doc.Value(section, key);
  // The default is cut to maxChars just as a found value is; a key present but empty gives an
  // empty string, not the default.
  return Utf8Prefix(value ? std::string_view(*value) : defaultValue, maxChars);
}

int ProfileReadInt(const std::string& file, std::string_view section, std::string_view key,
                   int defaultValue) {
  const auto value = Lookup(file, section, key);
  if (!value) return defaultValue;
  // Unlike Atoi, no sign is accepted here, so "-5" reads as 0.
  return ParseDigits(*value, 0, false);
}

bool ProfileWriteString(const std::string& file, std::string_view section, std::string_view key,
                        std::string_view value) {
  std::lock_guard<std::mutex> lock(WriteMutex());
  bool missing = false;
  const auto bytes = ReadWholeFile(file, &missing);
  // A missing file is written as a new one; a file that exists but cannot be read is left alone.
  if (!bytes && !missing) return false;
  IniDocument doc = IniDocument::FromBytes(bytes ? *bytes : std::string());
  if (!doc.SetValue(section, key, value)) return false;
  return ReplaceFileAtomically(file, doc.ToBytes());
}

int Atoi(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r'))) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  return ParseDigits(text, pos, negative);
}

}  // namespace mervo
