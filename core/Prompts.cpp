/*
 * Splits a '|'-separated filter into description and pattern pairs, keeping each entry that has at
 * least one non-empty pattern.
 */
#include "core/Prompts.h"

namespace mervo {
namespace {

std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    parts.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

}  // namespace

std::vector<FileFilter> ParseFileFilter(std::string_view filter) {
  std::vector<FileFilter> entries;
  const std::vector<std::string> parts = Split(filter, '|');
  // Pairs start at even indices, so "Music|*.mp3|" splits into "Music", "*.mp3", "" and only pair
  // 0, 1 is read; the trailing empty part is never paired.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty()) break;  // "||" ends a filter
    FileFilter entry{parts[i], {}};
    for (std::string& pattern : Split(parts[i + 1], ';'))
      if (!pattern.empty()) entry.patterns.push_back(std::move(pattern));
    if (!entry.patterns.empty()) entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace mervo
