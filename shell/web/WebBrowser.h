#pragma once

#include <QUrl>
#include <QWidget>

#include <functional>

namespace mervo {

// An embedded HTML view. The engine behind it is large, so it lives in a module of its own
// that is loaded the first time a web page is shown (see WebBrowserPlugin.h).
class WebBrowser : public QWidget {
 public:
  using QWidget::QWidget;
  ~WebBrowser() override = default;

  // What to show instead of the engine's own page when an address cannot be reached: the
  // page's HTML for the address that failed. Without one the engine's page shows.
  using OfflinePage = std::function<QString(const QUrl& failed)>;
  void SetOfflinePage(OfflinePage page) { offlinePage_ = std::move(page); }

  virtual void Navigate(const QUrl& address) = 0;
  virtual void ShowHtml(const QString& html) = 0;
  // The address last asked for, or shown.
  virtual QUrl Address() const = 0;

 protected:
  const OfflinePage& Offline() const { return offlinePage_; }

 private:
  OfflinePage offlinePage_;
};

// Makes a browser as a child of `parent`; null when no engine can be had.
using WebBrowserFactory = std::function<WebBrowser*(QWidget* parent)>;

}  // namespace mervo
