/*
 * Builds a proposed path in the music folder, or the home folder when there is none, and asks the
 * save dialog for a file. A chosen file that already exists is deleted only after the user agrees,
 * so the caller can write a fresh file there.
 */
#include "pages/SaveTarget.h"

#include "core/Prompts.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

namespace mervo {

std::optional<std::string> ChooseSaveTarget(Prompts& prompts, std::string_view filter,
                                            const std::string& fileName) {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
  // A music location that is empty or is not a folder falls back to home, so with no music folder
  // the proposal becomes the home path plus "/" plus fileName.
  if (folder.isEmpty() || !QFileInfo(folder).isDir())
    folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
  const std::string proposed = (folder + "/").toStdString() + fileName;
  std::optional<std::string> chosen = prompts.SaveFile(filter, proposed);
  if (!chosen) return std::nullopt;
  std::error_code error;
  // The error_code overloads keep exists and remove from throwing, and a failed existence check
  // counts as no file.
  if (std::filesystem::exists(*chosen, error)) {
    if (!prompts.AskYesNo("文件存在是否要替换文件")) return std::nullopt;
    std::filesystem::remove(*chosen, error);
  }
  return chosen;
}

}  // namespace mervo
