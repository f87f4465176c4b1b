#pragma once

#include "shell/web/WebBrowser.h"

#include <QUrl>
#include <QWidget>

class QLabel;

namespace mervo {

// A page that shows the community web site. The browser is made the first time the page is
// shown, so that start-up never pays for an engine the user may not open.
class CToolRelease final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 185;
  // The page shown before any address: an empty light-grey body.
  static constexpr char kBlankPage[] =
      "<html><head><title></title></head>"
      "<body id=\"CToolRelease\" style=\"background-color:#d3d3d3;margin:0\"></body></html>";
  static constexpr char kNoBrowserText[] = "无法加载网页浏览组件，不能显示网页。";

  CToolRelease(QWidget* parent, WebBrowserFactory browsers);

  // Loads `address`; before the browser exists the address waits for it.
  void Navigate(const QUrl& address);
  // The browser, once the page has been shown; null before, or when none could be made.
  WebBrowser* Browser() const { return browser_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void MakeBrowser();

  WebBrowserFactory browsers_;
  WebBrowser* browser_ = nullptr;
  QLabel* noBrowser_ = nullptr;
  bool made_ = false;
  QUrl pending_;
};

}  // namespace mervo
