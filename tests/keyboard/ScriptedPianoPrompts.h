/*
 * Stands in for the piano's prompts in tests: answers queued with Answer are handed out first in,
 * first out by InputBox, which returns nullopt once the queue runs dry, and every message and
 * question is kept for checking.
 */
#pragma once

#include "keyboard/PianoPrompts.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace klavo::test {

// Answers the input box from a queue (cancel when empty) and keeps every message shown.
class ScriptedPianoPrompts final : public PianoPrompts {
 public:
  void Answer(std::optional<std::string> answer) { answers_.push_back(std::move(answer)); }

  void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
  std::optional<std::string> InputBox(std::string_view prompt, std::string_view title,
                                      std::string_view initial) override {
    // Each question is recorded as title|prompt|initial, the form the window tests compare
    // against.
    questions.push_back(std::string(title) + "|" + std::string(prompt) + "|" +
                        std::string(initial));
    if (answers_.empty()) return std::nullopt;
    auto answer = answers_.front();
    answers_.pop_front();
    return answer;
  }

  std::vector<std::string> messages;
  std::vector<std::string> questions;

 private:
  std::deque<std::optional<std::string>> answers_;
};

}  // namespace klavo::test
