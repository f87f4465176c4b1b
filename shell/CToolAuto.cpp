#include "shell/CToolAuto.h"

#include "pages/PageContext.h"
#include "skin/SkinTable.h"

namespace mervo {

CToolAuto::CToolAuto(QWidget* parent, const PageContext& context)
    : CPageContainer(parent, kDialogId, context.skin.Image("Auto")) {
  Hold(new CSkinnedWindow(this, kFirstChildId, context.skin.Image("AutoPlay")),
       context.skin.Rect("srAutoPlay"),
       new CSkinnedWindow(this, kSecondChildId, context.skin.Image("AutoRecord")),
       context.skin.Rect("srAutoRecord"));
}

}  // namespace mervo
