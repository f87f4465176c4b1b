#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mervo {

enum class PromptIcon { kNone, kInformation, kWarning, kError };

// Every modal question or choice a page puts to the user. Pages hold a reference to one; the
// program passes the Qt dialogs, tests a scripted stand-in that records what was asked.
//
// File filters are written as the pages name them: description and patterns alternating,
// separated and ended by '|', patterns within one entry separated by ';', for example
// "音乐(*.MP3)|*.MP3|". Patterns match without regard to case.
class Prompts {
 public:
  virtual ~Prompts() = default;

  // An OK box.
  virtual void ShowMessage(std::string_view text, PromptIcon icon = PromptIcon::kNone) = 0;
  // A Yes/No question; true for Yes.
  virtual bool AskYesNo(std::string_view text) = 0;
  // Existing files to open: one, or several when `multiple`; empty when cancelled.
  virtual std::vector<std::string> OpenFiles(std::string_view filter, const std::string& folder,
                                             bool multiple) = 0;
  // A file name to save to, in an existing folder; nothing when cancelled. `folder` may end in
  // a proposed file name. An existing file is not questioned here: the caller asks its own
  // question about replacing it.
  virtual std::optional<std::string> SaveFile(std::string_view filter,
                                              const std::string& folder) = 0;
  // An existing folder; nothing when cancelled.
  virtual std::optional<std::string> BrowseFolder(std::string_view title,
                                                  const std::string& folder) = 0;
  // A line of text; nothing when cancelled.
  virtual std::optional<std::string> InputText(std::string_view title, std::string_view label,
                                               std::string_view initial) = 0;
};

// One entry of a file filter.
struct FileFilter {
  std::string description;
  std::vector<std::string> patterns;
};

// The entries of a filter written as above; a trailing description without patterns is dropped.
std::vector<FileFilter> ParseFileFilter(std::string_view filter);

}  // namespace mervo
