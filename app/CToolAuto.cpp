/*
 * Simple-music page on the Auto background. Holds a play panel and a record panel, each a skinned
 * window passed to Hold with its own skin rect.
 */
#include "app/CToolAuto.h"

#include "skin/SkinTable.h"

namespace mervo {

CToolAuto::CToolAuto(QWidget* parent, const SkinTable& skin)
    : CPageContainer(parent, kDialogId, skin.Image("Auto")) {
  Hold(new CSkinnedWindow(this, kFirstChildId, skin.Image("AutoPlay")), skin.Rect("srAutoPlay"),
       new CSkinnedWindow(this, kSecondChildId, skin.Image("AutoRecord")),
       skin.Rect("srAutoRecord"));
}

}  // namespace mervo
