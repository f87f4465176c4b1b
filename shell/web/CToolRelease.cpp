/*
 * Makes the browser through the factory on the first show. Addresses asked for before then wait in
 * pending_, and when no browser can be made a centred label fills the page instead.
 */
#include "shell/web/CToolRelease.h"

#include "ui/ControlId.h"

#include <QLabel>

namespace mervo {

CToolRelease::CToolRelease(QWidget* parent, WebBrowserFactory browsers)
    : QWidget(parent), browsers_(std::move(browsers)) {
  SetControlId(this, kDialogId);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(0xd3, 0xd3, 0xd3));
  setPalette(colours);
  setAutoFillBackground(true);
}

void CToolRelease::Navigate(const QUrl& address) {
  // Before the first show only the latest address is kept; once making has been tried and failed,
  // addresses are dropped.
  if (browser_)
    browser_->Navigate(address);
  else if (!made_)
    pending_ = address;
}

void CToolRelease::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // made_ is set even when making fails, so later shows never try again.
  if (!made_) MakeBrowser();
}

void CToolRelease::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (browser_) browser_->setGeometry(rect());
  if (noBrowser_) noBrowser_->setGeometry(rect());
}

void CToolRelease::MakeBrowser() {
  made_ = true;
  // An empty factory is treated like one that returns null.
  browser_ = browsers_ ? browsers_(this) : nullptr;
  if (!browser_) {
    noBrowser_ = new QLabel(QString::fromUtf8(kNoBrowserText), this);
    noBrowser_->setAlignment(Qt::AlignCenter);
    noBrowser_->setGeometry(rect());
    noBrowser_->show();
    return;
  }
  browser_->setGeometry(rect());
  browser_->ShowHtml(QString::fromUtf8(kBlankPage));
  if (!pending_.isEmpty()) browser_->Navigate(pending_);
  // Cleared either way, so a later Navigate is the only way to load another address.
  pending_.clear();
  browser_->show();
}

}  // namespace mervo
