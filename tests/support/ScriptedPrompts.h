#pragma once

#include "core/Prompts.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace mervo::test {

// Prompts for tests: records every question and answers from what the test queued. A question
// with nothing queued is answered No or cancelled.
class ScriptedPrompts final : public Prompts {
 public:
  enum class Kind { kMessage, kYesNo, kOpenFiles, kSaveFile, kBrowseFolder, kInputText };
  struct Question {
    Kind kind;
    std::string text;    // message, question, title or filter
    std::string detail;  // the folder handed to a dialog, or the initial text of an input
    bool multiple = false;
    PromptIcon icon = PromptIcon::kNone;
  };

  void AnswerYesNo(bool yes) { yesNo_.push_back(yes); }
  void AnswerFiles(std::vector<std::string> files) { files_.push_back(std::move(files)); }
  // For SaveFile, BrowseFolder and InputText; nothing means Cancel.
  void AnswerText(std::optional<std::string> text) { texts_.push_back(std::move(text)); }

  const std::vector<Question>& Asked() const { return asked_; }
  // The texts of the OK boxes shown, in order.
  std::vector<std::string> Messages() const;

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
  std::optional<std::string> NextText();

  std::vector<Question> asked_;
  std::deque<bool> yesNo_;
  std::deque<std::vector<std::string>> files_;
  std::deque<std::optional<std::string>> texts_;
};

}  // namespace mervo::test
