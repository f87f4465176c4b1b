#pragma once

#include "core/Prompts.h"

class QWidget;

namespace mervo {

// The prompts as Qt's own dialogs, modal to `parent`.
class QtPrompts final : public Prompts {
 public:
  explicit QtPrompts(QWidget* parent = nullptr) : parent_(parent) {}

  void ShowMessage(std::string_view text, PromptIcon icon) override;
  bool AskYesNo(std::string_view text) override;
  std::vector<std::string> OpenFiles(std::string_view filter, const std::string& folder,
                                     bool multiple) override;
  std::optional<std::string> SaveFile(std::string_view filter, const std::string& folder) override;
  std::optional<std::string> BrowseFolder(std::string_view title,
                                          const std::string& folder) override;
  std::optional<std::string> InputText(std::string_view title, std::string_view label,
                                       std::string_view initial) override;

 private:
  QWidget* parent_;
};

// A filter in Qt's form ("音乐(*.MP3) (*.[mM][pP]3)"); each pattern is made to match without
// regard to case, as the dialogs the filters were written for do.
std::string ToQtNameFilter(std::string_view filter);

}  // namespace mervo
