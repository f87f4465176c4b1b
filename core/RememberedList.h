#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mervo {

// A list the login dialog remembers in config.ini: a count key and a selection key in the
// product section, and entries under key "value" of sections named prefix + 1 … prefix + count.
// Entries are only appended, never removed or reordered.
struct RememberedListKeys {
  std::string_view countKey;
  std::string_view selectKey;
  std::string_view prefix;
};

inline constexpr RememberedListKeys kUserNameList{"SerialNumber", "SelectSerial", "Serial"};
inline constexpr RememberedListKeys kServerList{"ServerNumber", "SelectServer", "Server"};

struct RememberedList {
  std::vector<std::string> entries;  // from the newest (entry count) to entry 1, empty ones skipped
  int count = 0;
  int selected = 0;  // 1-based number of the entry used last; 0 for none
};

// Reads a list for the login dialog.
RememberedList ReadRememberedList(const std::string& configFile, const RememberedListKeys& keys);

// Makes `value` the list's selection, appending it when no entry equals it exactly. A failed
// write of the count stops the update before the selection or the entry is written. False when
// any write failed.
bool RememberValue(const std::string& configFile, std::string_view value,
                   const RememberedListKeys& keys);

}  // namespace mervo
