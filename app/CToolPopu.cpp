/*
 * Publish page with an empty background image name. Hold places the ToSvr upload strip and the web
 * view at their skin rects; webView_ keeps the view for WebView().
 */
#include "app/CToolPopu.h"

#include "app/CToolRelease.h"
#include "skin/SkinTable.h"

namespace mervo {

CToolPopu::CToolPopu(QWidget* parent, const SkinTable& skin, WebBrowserFactory browsers)
    : CPageContainer(parent, kDialogId, ""),
      webView_(new CToolRelease(this, std::move(browsers))) {
  Hold(new CSkinnedWindow(this, kUploadStripId, skin.Image("ToSvr")), skin.Rect("srToSvr"),
       webView_, skin.Rect("srToSvrUrl"));
}

}  // namespace mervo
