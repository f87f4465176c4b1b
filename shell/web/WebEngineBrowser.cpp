#include "shell/web/WebEngineBrowser.h"

#include <QVBoxLayout>
#include <QWebEngineView>

namespace mervo {

WebEngineBrowser::WebEngineBrowser(QWidget* parent)
    : WebBrowser(parent), view_(new QWebEngineView(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
}

void WebEngineBrowser::Navigate(const QUrl& address) { view_->load(address); }

void WebEngineBrowser::ShowHtml(const QString& html) { view_->setHtml(html); }

QUrl WebEngineBrowser::Address() const { return view_->url(); }

}  // namespace mervo

extern "C" Q_DECL_EXPORT mervo::WebBrowser* MervoCreateWebBrowser(QWidget* parent) {
  return new mervo::WebEngineBrowser(parent);
}
