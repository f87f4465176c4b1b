/*
 * Implements Prompts with Qt's standard dialogs. Each dialog is parented to parent_ and captioned
 * with the program name unless the call supplies a title. Text passes in as UTF-8 through Q and
 * comes back through toStdString. File filters are rebuilt from ParseFileFilter's entries by
 * ToQtNameFilter. A cancelled dialog gives an empty vector or nullopt.
 */
#include "ui/QtPrompts.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace mervo {
namespace {

const char kCaption[] = "MervoTape";

QString Q(std::string_view text) {
  // The length is passed explicitly, so a string_view without a terminating null converts
  // correctly.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Each ASCII letter becomes a bracket pair of both cases, e.g. "*.Mp3" becomes "*.[mM][pP]3". Any
// other byte, including each byte of a multibyte UTF-8 character, is copied unchanged.
std::string CaseInsensitivePattern(const std::string& pattern) {
  std::string out;
  for (char c : pattern) {
    const char lower = static_cast<char>((c >= 'A' && c <= 'Z') ? c + 32 : c);
    const char upper = static_cast<char>((c >= 'a' && c <= 'z') ? c - 32 : c);
    if (lower != upper)
      out += std::string("[") + lower + upper + "]";
    else
      out += c;
  }
  return out;
}

}  // namespace

std::string ToQtNameFilter(std::string_view filter) {
  std::string out;
  for (const FileFilter& entry : ParseFileFilter(filter)) {
    // Entries are joined with ";;", Qt's separator between filters, and patterns within one entry
    // are separated by spaces. An empty parse yields an empty string.
    if (!out.empty()) out += ";;";
    out += entry.description + " (";
    for (size_t i = 0; i < entry.patterns.size(); ++i)
      out += (i ? " " : "") + CaseInsensitivePattern(entry.patterns[i]);
    out += ")";
  }
  return out;
}

void QtPrompts::ShowMessage(std::string_view text, PromptIcon icon) {
  QMessageBox::Icon qtIcon = QMessageBox::NoIcon;
  switch (icon) {
    case PromptIcon::kNone:
      break;
    case PromptIcon::kInformation:
      qtIcon = QMessageBox::Information;
      break;
    case PromptIcon::kWarning:
      qtIcon = QMessageBox::Warning;
      break;
    case PromptIcon::kError:
      qtIcon = QMessageBox::Critical;
      break;
  }
  QMessageBox box(qtIcon, kCaption, Q(text), QMessageBox::Ok, parent_);
  // exec blocks until the box closes. Ok is the only button, so the result is not read.
  box.exec();
}

bool QtPrompts::AskYesNo(std::string_view text) {
  // Closing the question box without choosing counts as No.
  return QMessageBox::question(parent_, kCaption, Q(text), QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

std::vector<std::string> QtPrompts::OpenFiles(std::string_view filter, const std::string& folder,
                                              bool multiple) {
  const QString qtFilter = Q(ToQtNameFilter(filter));
  QStringList chosen;
  if (multiple) {
    chosen = QFileDialog::getOpenFileNames(parent_, kCaption, Q(folder), qtFilter);
  } else {
    const QString one = QFileDialog::getOpenFileName(parent_, kCaption, Q(folder), qtFilter);
    // In single mode the result holds one file, or none when the user cancels.
    if (!one.isEmpty()) chosen << one;
  }
  std::vector<std::string> files;
  for (const QString& file : chosen) files.push_back(file.toStdString());
  return files;
}

std::optional<std::string> QtPrompts::SaveFile(std::string_view filter, const std::string& folder) {
  const QString file =
      QFileDialog::getSaveFileName(parent_, kCaption, Q(folder), Q(ToQtNameFilter(filter)),
                                   nullptr, QFileDialog::DontConfirmOverwrite);
  if (file.isEmpty()) return std::nullopt;
  return file.toStdString();
}

std::optional<std::string> QtPrompts::BrowseFolder(std::string_view title,
                                                   const std::string& folder) {
  const QString dir = QFileDialog::getExistingDirectory(parent_, Q(title), Q(folder));
  if (dir.isEmpty()) return std::nullopt;
  return dir.toStdString();
}

std::optional<std::string> QtPrompts::InputText(std::string_view title, std::string_view label,
                                                std::string_view initial) {
  bool ok = false;
  const QString text =
      QInputDialog::getText(parent_, Q(title), Q(label), QLineEdit::Normal, Q(initial), &ok);
  // ok is false only on cancel. An accepted empty entry returns an empty string, not nullopt.
  if (!ok) return std::nullopt;
  return text.toStdString();
}

}  // namespace mervo
