#include "shell/CToolMainPra.h"

#include "pages/PageContext.h"
#include "skin/SkinTable.h"

namespace mervo {

CToolMainPra::CToolMainPra(QWidget* parent, const PageContext& context)
    : CPageContainer(parent, kDialogId, context.skin.Image("PraNain")) {
  Hold(new CSkinnedWindow(this, kFirstChildId, context.skin.Playlist("PraPlay").background),
       context.skin.Rect("srPraPlay"),
       new CSkinnedWindow(this, kSecondChildId, context.skin.Image("PraRecord")),
       context.skin.Rect("srPraRec"));
}

}  // namespace mervo
