/*
 * Builds the professional mode from a video player using the PraPlay skin section and a recording
 * page handed that player, placed side by side at their skin rectangles.
 */
#include "shell/CToolMainPra.h"

#include "pages/PageContext.h"
#include "pages/playlist/CToolVedioPlay.h"
#include "pages/professional/CToolPraRecord.h"
#include "skin/SkinTable.h"

namespace mervo {

CToolMainPra::CToolMainPra(QWidget* parent, const PageContext& context)
    : CPageContainer(parent, kDialogId, context.skin.Image("PraNain")),
      player_(new CToolVedioPlay(this, context, CToolVedioPlay::Section::kPraPlay)),
      recorder_(new CToolPraRecord(this, context, player_)) {
  Hold(player_, context.skin.Rect("srPraPlay"), recorder_, context.skin.Rect("srPraRec"));
}

}  // namespace mervo
