#include "shell/CToolPopu.h"

#include "pages/PageContext.h"
#include "shell/web/CToolRelease.h"
#include "skin/SkinTable.h"

namespace mervo {

CToolPopu::CToolPopu(QWidget* parent, const PageContext& context, WebBrowserFactory browsers)
    : CPageContainer(parent, kDialogId, ""), webView_(new CToolRelease(this, std::move(browsers))) {
  Hold(new CSkinnedWindow(this, kUploadStripId, context.skin.Image("ToSvr")),
       context.skin.Rect("srToSvr"), webView_, context.skin.Rect("srToSvrUrl"));
}

}  // namespace mervo
