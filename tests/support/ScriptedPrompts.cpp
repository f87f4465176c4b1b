/*
 * Records each prompt call into asked_ in call order and answers from three first-in-first-out
 * queues filled by the test. One queue holds yes/no answers, one holds file lists, and one holds
 * optional texts shared by SaveFile, BrowseFolder and InputText. Each queued answer is used once,
 * and an empty queue answers No, an empty list or nothing.
 */
#include "support/ScriptedPrompts.h"

namespace mervo::test {

// Filters the record to ShowMessage calls and keeps their order.
std::vector<std::string> ScriptedPrompts::Messages() const {
  std::vector<std::string> texts;
  for (const Question& q : asked_)
    if (q.kind == Kind::kMessage) texts.push_back(q.text);
  return texts;
}

void ScriptedPrompts::ShowMessage(std::string_view text, PromptIcon icon) {
  asked_.push_back({Kind::kMessage, std::string(text), {}, false, icon});
}

bool ScriptedPrompts::AskYesNo(std::string_view text) {
  asked_.push_back({Kind::kYesNo, std::string(text), {}, false, PromptIcon::kNone});
  // With nothing queued the question is answered No.
  if (yesNo_.empty()) return false;
  const bool yes = yesNo_.front();
  yesNo_.pop_front();
  return yes;
}

std::vector<std::string> ScriptedPrompts::OpenFiles(std::string_view filter,
                                                    const std::string& folder, bool multiple) {
  asked_.push_back({Kind::kOpenFiles, std::string(filter), folder, multiple, PromptIcon::kNone});
  // An empty queue gives an empty list, as a cancelled dialog would.
  if (files_.empty()) return {};
  std::vector<std::string> files = std::move(files_.front());
  files_.pop_front();
  return files;
}

std::optional<std::string> ScriptedPrompts::SaveFile(std::string_view filter,
                                                     const std::string& folder) {
  asked_.push_back({Kind::kSaveFile, std::string(filter), folder, false, PromptIcon::kNone});
  return NextText();
}

std::optional<std::string> ScriptedPrompts::BrowseFolder(std::string_view title,
                                                         const std::string& folder) {
  asked_.push_back({Kind::kBrowseFolder, std::string(title), folder, false, PromptIcon::kNone});
  return NextText();
}

std::optional<std::string> ScriptedPrompts::InputText(std::string_view title,
                                                      std::string_view label,
                                                      std::string_view initial) {
  // Title and label are joined by a newline into text, and the initial text is kept in detail.
  asked_.push_back({Kind::kInputText, std::string(title) + "\n" + std::string(label), std::string(initial)});
  return NextText();
}

// One queue serves three kinds of question, so a text is taken by whichever of them asks first; a
// queued nothing is consumed and cancels just as an empty queue does.
std::optional<std::string> ScriptedPrompts::NextText() {
  if (texts_.empty()) return std::nullopt;
  std::optional<std::string> text = std::move(texts_.front());
  texts_.pop_front();
  return text;
}

}  // namespace mervo::test
