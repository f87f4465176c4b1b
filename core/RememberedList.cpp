/*
 * Reads and updates the login dialog's remembered lists in the settings file, one entry per
 * numbered section. Reading lists the entries from the newest down; remembering either selects an
 * existing equal entry or appends a new one after the count.
 */
#include "core/RememberedList.h"

#include "core/IniDocument.h"
#include "core/Profile.h"
#include "core/Settings.h"

namespace mervo {
namespace {

std::string EntrySection(const RememberedListKeys& keys, int n) {
  return std::string(keys.prefix) + std::to_string(n);
}

}  // namespace

RememberedList ReadRememberedList(const std::string& configFile, const RememberedListKeys& keys) {
  RememberedList list;
  list.count = ProfileReadInt(configFile, kProductSection, keys.countKey, 0);
  list.selected = ProfileReadInt(configFile, kProductSection, keys.selectKey, 0);
  // Counting down puts the newest entry first; a count of 0 or less reads no entries.
  for (int n = list.count; n >= 1; --n) {
    std::string value =
        ProfileReadString(configFile, EntrySection(keys, n), "value", "", kMaxSettingChars);
    if (!value.empty()) list.entries.push_back(std::move(value));
  }
  return list;
}

bool RememberValue(const std::string& configFile, std::string_view value,
                   const RememberedListKeys& keys) {
  // Checked first so that a text the file cannot hold does not leave a counted, empty entry.
  if (!IniDocument::CanStore(value)) return false;
  const int count = ProfileReadInt(configFile, kProductSection, keys.countKey, 0);
  // An exact match only moves the selection: with a count of 3 and entry 2 equal, the select key
  // becomes "2" and nothing is appended.
  for (int n = count; n >= 1; --n) {
    if (ProfileReadString(configFile, EntrySection(keys, n), "value", "", kMaxSettingChars) ==
        value)
      return ProfileWriteString(configFile, kProductSection, keys.selectKey, std::to_string(n));
  }
  const std::string next = std::to_string(count + 1);
  // The count is written first, so a failure here leaves the file as it was.
  if (!ProfileWriteString(configFile, kProductSection, keys.countKey, next)) return false;
  const bool selected = ProfileWriteString(configFile, kProductSection, keys.selectKey, next);
  const bool stored = ProfileWriteString(configFile, EntrySection(keys, count + 1), "Value", value);
  return selected && stored;
}

}  // namespace mervo
