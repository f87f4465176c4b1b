#include "shell/CToolMainVedio.h"

#include "pages/PageContext.h"
#include "pages/playlist/CToolVedioPlay.h"
#include "skin/SkinTable.h"

namespace mervo {

CToolMainVedio::CToolMainVedio(QWidget* parent, const PageContext& context)
    : CPageContainer(parent, kDialogId, context.skin.Image("Vedio")),
      player_(new CToolVedioPlay(this, context, CToolVedioPlay::Section::kVideoPlay)) {
  Hold(player_, context.skin.Rect("srVideoPlay"),
       new CSkinnedWindow(this, kSecondChildId, context.skin.Image("VideoRec")),
       context.skin.Rect("srVideoRec"));
}

}  // namespace mervo
