#include "shell/CToolMainPra.h"

#include "pages/PageContext.h"
#include "pages/playlist/CToolVedioPlay.h"
#include "skin/SkinTable.h"

namespace mervo {

CToolMainPra::CToolMainPra(QWidget* parent, const PageContext& context)
    : CPageContainer(parent, kDialogId, context.skin.Image("PraNain")),
      player_(new CToolVedioPlay(this, context, CToolVedioPlay::Section::kPraPlay)) {
  Hold(player_, context.skin.Rect("srPraPlay"),
       new CSkinnedWindow(this, kSecondChildId, context.skin.Image("PraRecord")),
       context.skin.Rect("srPraRec"));
}

}  // namespace mervo
