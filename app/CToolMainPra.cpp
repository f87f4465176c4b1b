/*
 * Professional-recording page on the PraNain background. Its play panel uses the PraPlay
 * playlist's background and its record panel the PraRecord image.
 */
#include "app/CToolMainPra.h"

#include "skin/SkinTable.h"

namespace mervo {

CToolMainPra::CToolMainPra(QWidget* parent, const SkinTable& skin)
    : CPageContainer(parent, kDialogId, skin.Image("PraNain")) {
  Hold(new CSkinnedWindow(this, kFirstChildId, skin.Playlist("PraPlay").background),
       skin.Rect("srPraPlay"), new CSkinnedWindow(this, kSecondChildId, skin.Image("PraRecord")),
       skin.Rect("srPraRec"));
}

}  // namespace mervo
