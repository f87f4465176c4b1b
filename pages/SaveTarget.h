#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mervo {

class Prompts;

// Where a recording page saves a copy of its take: the save dialog with `filter`, proposing
// `fileName` in the user's music folder (the home folder when there is none). A chosen file
// that exists is replaced only when the user answers Yes to "文件存在是否要替换文件"; it is
// then deleted here. Nothing when the dialog is cancelled or the answer is No.
std::optional<std::string> ChooseSaveTarget(Prompts& prompts, std::string_view filter,
                                            const std::string& fileName);

}  // namespace mervo
