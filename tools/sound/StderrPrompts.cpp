/*
 * Each prompt resolves at once: ShowMessage and AskYesNo print their text to stderr behind the
 * tool's prefix, AskYesNo then returns false, and the file, folder and text requests return an
 * empty list or std::nullopt.
 */
#include "tools/sound/StderrPrompts.h"

#include <cstdio>

namespace mervo {

void StderrPrompts::ShowMessage(std::string_view text, PromptIcon) {
  // Printing with %.*s and the view's size works for string_view text that does not end in a null.
  std::fprintf(stderr, "mervo-sound: %.*s\n", static_cast<int>(text.size()), text.data());
}

bool StderrPrompts::AskYesNo(std::string_view text) {
  std::fprintf(stderr, "mervo-sound: %.*s (answered No)\n", static_cast<int>(text.size()),
               text.data());
  return false;
}

std::vector<std::string> StderrPrompts::OpenFiles(std::string_view, const std::string&, bool) {
  return {};
}

std::optional<std::string> StderrPrompts::SaveFile(std::string_view, const std::string&) {
  return std::nullopt;
}

std::optional<std::string> StderrPrompts::BrowseFolder(std::string_view, const std::string&) {
  return std::nullopt;
}

std::optional<std::string> StderrPrompts::InputText(std::string_view, std::string_view,
                                                    std::string_view) {
  return std::nullopt;
}

}  // namespace mervo
