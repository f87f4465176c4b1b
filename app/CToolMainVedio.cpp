/*
 * Video page on the Vedio background. Its play panel uses the VideoPlay playlist's background and
 * its record panel the VideoRec image, each at its own skin rect.
 */
#include "app/CToolMainVedio.h"

#include "skin/SkinTable.h"

namespace mervo {

CToolMainVedio::CToolMainVedio(QWidget* parent, const SkinTable& skin)
    : CPageContainer(parent, kDialogId, skin.Image("Vedio")) {
  Hold(new CSkinnedWindow(this, kFirstChildId, skin.Playlist("VideoPlay").background),
       skin.Rect("srVideoPlay"), new CSkinnedWindow(this, kSecondChildId, skin.Image("VideoRec")),
       skin.Rect("srVideoRec"));
}

}  // namespace mervo
