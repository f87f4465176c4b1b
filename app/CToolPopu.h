#pragma once

#include "app/CPageContainer.h"
#include "app/WebBrowser.h"

namespace mervo {

class CToolRelease;
class SkinTable;

// The publish page: the upload strip above and a web view below, which shows the site's pages
// for what was published. It has no background of its own; its children cover it.
class CToolPopu final : public CPageContainer {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 195;
  static constexpr int kUploadStripId = 194;

  CToolPopu(QWidget* parent, const SkinTable& skin, WebBrowserFactory browsers);

  CToolRelease* WebView() const { return webView_; }

 private:
  CToolRelease* webView_;
};

}  // namespace mervo
