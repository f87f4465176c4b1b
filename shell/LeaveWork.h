#pragma once

#include <span>
#include <string_view>

namespace mervo {

class Prompts;
class WorkingPage;

// The questions put before leaving working pages.
inline constexpr std::string_view kSimpleWorkingQuestion = "正在工作中，是否取消！";
inline constexpr std::string_view kAvatarWorkingQuestion = "正在头像摄取，是否要退出！";
inline constexpr std::string_view kProfessionalWorkingQuestion = "正在专业录音，是否要退出！";
inline constexpr std::string_view kVideoWorkingQuestion = "视频正在独占使用，是否要停止！";

struct LeaveWorkCheck {
  WorkingPage* page;  // may be null: a page not made yet holds no work
  std::string_view question;
};

// Asks about each working page in order and stops it on Yes. The first No ends the checks and
// leaves that work (and the work of the pages after it) running.
void RunLeaveWorkChecks(std::span<const LeaveWorkCheck> checks, Prompts& prompts);

}  // namespace mervo
