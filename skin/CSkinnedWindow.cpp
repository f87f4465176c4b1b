/*
 * Loads one bitmap, cuts the window outline from it and sizes the window to it; each paint
 * stretches the bitmap over the client area.
 */
#include "skin/CSkinnedWindow.h"

#include "skin/SkinTable.h"
#include "skin/WindowRegion.h"
#include "ui/ControlId.h"

#include <QPainter>

namespace mervo {

QRect ToQRect(const SkinRect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

CSkinnedWindow::CSkinnedWindow(QWidget* parent, int dialogId, const std::string& backgroundPath)
    : QWidget(parent), background_(LoadSkinBitmap(backgroundPath)) {
  SetControlId(this, dialogId);
  // Only a top-level window needs its platform frame removed.
  if (!parent) setWindowFlag(Qt::FramelessWindowHint);
  ApplySkinnedOutline(*this, background_);
  resize(background_.isNull() ? QSize(100, 100) : background_.size());
}

void CSkinnedWindow::MoveTo(const SkinRect& rect) { setGeometry(ToQRect(rect)); }

void CSkinnedWindow::paintEvent(QPaintEvent*) {
  if (background_.isNull()) return;
  QPainter painter(this);
  painter.drawImage(rect(), background_);
}

}  // namespace mervo
