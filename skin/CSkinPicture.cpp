/*
 * Loads the skin picture once when constructed and stretches it over the whole widget on each
 * paint; an empty or unloadable path leaves the control unpainted.
 */
#include "skin/CSkinPicture.h"

#include "ui/ControlId.h"

#include <QPainter>

namespace mervo {

CSkinPicture::CSkinPicture(QWidget* parent, int id, const std::string& imagePath)
    : QWidget(parent) {
  SetControlId(this, id);
  if (!imagePath.empty()) picture_.load(QString::fromStdString(imagePath));
}

void CSkinPicture::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;
  QPainter painter(this);
  painter.drawImage(rect(), picture_);
}

void CSkinPicture::mouseDoubleClickEvent(QMouseEvent*) { emit DoubleClicked(); }

}  // namespace mervo
