/*
 * Builds the video mode from a video player using the VideoPlay skin section and a video recording
 * page handed that player, placed at their skin rectangles.
 */
#include "shell/CToolMainVedio.h"

#include "pages/PageContext.h"
#include "pages/playlist/CToolVedioPlay.h"
#include "pages/video/CToolVedioRecord.h"
#include "skin/SkinTable.h"

namespace mervo {

CToolMainVedio::CToolMainVedio(QWidget* parent, const PageContext& context)
    : CPageContainer(parent, kDialogId, context.skin.Image("Vedio")),
      player_(new CToolVedioPlay(this, context, CToolVedioPlay::Section::kVideoPlay)),
      recorder_(new CToolVedioRecord(this, context, player_)) {
  Hold(player_, context.skin.Rect("srVideoPlay"), recorder_, context.skin.Rect("srVideoRec"));
}

}  // namespace mervo
