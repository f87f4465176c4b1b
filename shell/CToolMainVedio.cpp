#include "shell/CToolMainVedio.h"

#include "pages/PageContext.h"
#include "skin/SkinTable.h"

namespace mervo {

CToolMainVedio::CToolMainVedio(QWidget* parent, const PageContext& context)
    : CPageContainer(parent, kDialogId, context.skin.Image("Vedio")) {
  Hold(new CSkinnedWindow(this, kFirstChildId, context.skin.Playlist("VideoPlay").background),
       context.skin.Rect("srVideoPlay"),
       new CSkinnedWindow(this, kSecondChildId, context.skin.Image("VideoRec")),
       context.skin.Rect("srVideoRec"));
}

}  // namespace mervo
