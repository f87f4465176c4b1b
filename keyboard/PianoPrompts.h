#pragma once

#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace klavo {

// The keyboard's two modal questions; the program asks with Qt dialogs, tests with a script.
class PianoPrompts {
 public:
  virtual ~PianoPrompts() = default;
  virtual void ShowMessage(std::string_view text) = 0;
  // Nothing when cancelled.
  virtual std::optional<std::string> InputBox(std::string_view prompt, std::string_view title,
                                              std::string_view initial) = 0;
};

class QtPianoPrompts final : public PianoPrompts {
 public:
  explicit QtPianoPrompts(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }

  void ShowMessage(std::string_view text) override;
  std::optional<std::string> InputBox(std::string_view prompt, std::string_view title,
                                      std::string_view initial) override;

 private:
  QWidget* parent_;
};

}  // namespace klavo
