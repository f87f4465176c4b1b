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

  virtual void Navigate(const QUrl& address) = 0;
  virtual void ShowHtml(const QString& html) = 0;
  // The address last asked for, or shown.
  virtual QUrl Address() const = 0;
};

// Makes a browser as a child of `parent`; null when no engine can be had.
using WebBrowserFactory = std::function<WebBrowser*(QWidget* parent)>;

}  // namespace mervo
