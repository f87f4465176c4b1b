#pragma once

#include "shell/CPageContainer.h"
#include "shell/web/WebBrowser.h"

namespace mervo {

class CToolRelease;
class CToolToSvr;
struct PageContext;

// The publish page: the upload strip above and a web view below, which shows the site's pages
// for what was published. It has no background of its own; its children cover it.
class CToolPopu final : public CPageContainer {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 195;
  static constexpr int kUploadStripId = 194;

  CToolPopu(QWidget* parent, const PageContext& context, WebBrowserFactory browsers);

  CToolRelease* WebView() const { return webView_; }
  CToolToSvr* UploadStrip() const { return strip_; }

 private:
  CToolRelease* webView_;
  CToolToSvr* strip_;
};

}  // namespace mervo
