#include "shell/CToolAuto.h"

#include "pages/PageContext.h"
#include "pages/playlist/CToolPlayer.h"
#include "skin/SkinTable.h"

namespace mervo {

CToolAuto::CToolAuto(QWidget* parent, const PageContext& context)
    : CPageContainer(parent, kDialogId, context.skin.Image("Auto")),
      player_(new CToolPlayer(this, context)) {
  Hold(player_, context.skin.Rect("srAutoPlay"),
       new CSkinnedWindow(this, kSecondChildId, context.skin.Image("AutoRecord")),
       context.skin.Rect("srAutoRecord"));
}

bool CToolAuto::IsWorking() const { return recording_ && recording_->IsWorking(); }

void CToolAuto::StopWork() {
  if (recording_) recording_->StopWork();
  player_->OnStop();
}

}  // namespace mervo
