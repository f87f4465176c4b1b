/*
 * Builds the publish page from a web view and an upload strip that reaches the rest of the program
 * only through two callbacks. One sends an address to the web view; the other runs the login
 * command in this page's top-level window.
 */
#include "shell/CToolPopu.h"

#include "pages/PageContext.h"
#include "pages/login/LoginCommand.h"
#include "pages/publish/CToolToSvr.h"
#include "shell/web/CToolRelease.h"
#include "skin/SkinTable.h"

#include <QUrl>

namespace mervo {

CToolPopu::CToolPopu(QWidget* parent, const PageContext& context, WebBrowserFactory browsers)
    : CPageContainer(parent, kDialogId, ""),
      webView_(new CToolRelease(this, std::move(browsers))),
      strip_(new CToolToSvr(
          this, context,
          [this](const std::string& address) {
            webView_->Navigate(QUrl(QString::fromStdString(address)));
          },
          [this, &context] { return RunLoginCommand(window(), context); })) {
  Hold(strip_, context.skin.Rect("srToSvr"), webView_, context.skin.Rect("srToSvrUrl"));
}

}  // namespace mervo
