/*
 * Walks the checks in order, skipping null or idle pages, asking about each working one and
 * stopping it on Yes; a No returns at once.
 */
#include "shell/LeaveWork.h"

#include "core/Prompts.h"
#include "pages/WorkingPage.h"

namespace mervo {

void RunLeaveWorkChecks(std::span<const LeaveWorkCheck> checks, Prompts& prompts) {
  for (const LeaveWorkCheck& check : checks) {
    if (!check.page || !check.page->IsWorking()) continue;
    if (!prompts.AskYesNo(check.question)) return;
    check.page->StopWork();
  }
}

}  // namespace mervo
