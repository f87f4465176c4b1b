#pragma once

#include "shell/web/WebBrowser.h"

class QWebEngineView;

namespace mervo {

// The embedded view on the Chromium-based engine; built as the loadable browser module only.
class WebEngineBrowser final : public WebBrowser {
 public:
  explicit WebEngineBrowser(QWidget* parent);

  void Navigate(const QUrl& address) override;
  void ShowHtml(const QString& html) override;
  QUrl Address() const override;

 private:
  QWebEngineView* view_;
};

}  // namespace mervo
