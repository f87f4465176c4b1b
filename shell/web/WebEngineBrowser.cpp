#include "shell/web/WebEngineBrowser.h"

#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace mervo {
namespace {

// The failures that mean the site is out of reach, as opposed to a page the site answered with.
bool Unreachable(const QWebEngineLoadingInfo& loading) {
  if (loading.status() != QWebEngineLoadingInfo::LoadFailedStatus || loading.isErrorPage())
    return false;
  return loading.errorDomain() == QWebEngineLoadingInfo::ConnectionErrorDomain ||
         loading.errorDomain() == QWebEngineLoadingInfo::DnsErrorDomain;
}

}  // namespace

WebEngineBrowser::WebEngineBrowser(QWidget* parent)
    : WebBrowser(parent), view_(new QWebEngineView(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  connect(view_->page(), &QWebEnginePage::loadingChanged, this,
          [this](const QWebEngineLoadingInfo& loading) {
            if (!Offline() || !Unreachable(loading)) return;
            // Kept as the base address, so that the view still answers with the address asked
            // for and the page's retry loads it.
            view_->setHtml(Offline()(loading.url()), loading.url());
          });
}

void WebEngineBrowser::Navigate(const QUrl& address) {
  // With an offline page of our own the engine's would only flash up before it.
  view_->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, !Offline());
  view_->load(address);
}

void WebEngineBrowser::ShowHtml(const QString& html) { view_->setHtml(html); }

QUrl WebEngineBrowser::Address() const { return view_->url(); }

}  // namespace mervo

extern "C" Q_DECL_EXPORT mervo::WebBrowser* MervoCreateWebBrowser(QWidget* parent) {
  return new mervo::WebEngineBrowser(parent);
}
