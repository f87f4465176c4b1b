/*
 * Builds the simple mode from a playlist player and a recording page that is handed that player.
 * The mode answers for its work through the recording page and stops the player whenever it stops
 * that work.
 */
#include "shell/CToolAuto.h"

#include "pages/PageContext.h"
#include "pages/playlist/CToolPlayer.h"
#include "pages/simple/CToolRecord.h"
#include "skin/SkinTable.h"

namespace mervo {

CToolAuto::CToolAuto(QWidget* parent, const PageContext& context)
    : CPageContainer(parent, kDialogId, context.skin.Image("Auto")),
      player_(new CToolPlayer(this, context)) {
  // The recording page gets the player it will drive, so the player must be made first.
  auto* record = new CToolRecord(this, context, player_);
  Hold(player_, context.skin.Rect("srAutoPlay"), record, context.skin.Rect("srAutoRecord"));
  SetRecordingWork(record);
}

// False until a recording page has been set.
bool CToolAuto::IsWorking() const { return recording_ && recording_->IsWorking(); }

void CToolAuto::StopWork() {
  if (recording_) recording_->StopWork();
  // Runs even when no recording page is set, so the player is stopped either way.
  player_->OnStop();
}

}  // namespace mervo
