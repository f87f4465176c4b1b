/*
 * Turns the prompt interface into Qt modal dialogs shown over the stored parent widget, converting
 * each UTF-8 string_view to a QString.
 */
#include "keyboard/PianoPrompts.h"

#include <QInputDialog>
#include <QMessageBox>

namespace klavo {
namespace {

QString Q(std::string_view text) {
  // Uses the view's length, since a string_view need not end in a NUL.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void QtPianoPrompts::ShowMessage(std::string_view text) {
  QMessageBox::information(parent_, "Klavo", Q(text));
}

std::optional<std::string> QtPianoPrompts::InputBox(std::string_view prompt,
                                                    std::string_view title,
                                                    std::string_view initial) {
  bool ok = false;
  const QString answer =
      QInputDialog::getText(parent_, Q(title), Q(prompt), QLineEdit::Normal, Q(initial), &ok);
  // A cancelled dialog gives nothing, which AskBaseNote takes as no change.
  if (!ok) return std::nullopt;
  return answer.toStdString();
}

}  // namespace klavo
