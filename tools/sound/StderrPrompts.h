#pragma once

#include "core/Prompts.h"

namespace mervo {

// Prompts for a command-line tool: messages go to stderr; questions are answered No or
// cancelled, since nobody is there to answer them.
class StderrPrompts final : public Prompts {
 public:
  void ShowMessage(std::string_view text, PromptIcon icon) override;
  bool AskYesNo(std::string_view text) override;
  std::vector<std::string> OpenFiles(std::string_view filter, const std::string& folder,
                                     bool multiple) override;
  std::optional<std::string> SaveFile(std::string_view filter, const std::string& folder) override;
  std::optional<std::string> BrowseFolder(std::string_view title,
                                          const std::string& folder) override;
  std::optional<std::string> InputText(std::string_view title, std::string_view label,
                                       std::string_view initial) override;
};

}  // namespace mervo
