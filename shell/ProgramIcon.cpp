/*
 * Draws the program icon with QPainter at four square sizes and gathers them into one QIcon, from
 * which each use can take its nearest size.
 */
#include "shell/ProgramIcon.h"

#include <QPainter>
#include <QPixmap>

namespace mervo {
namespace {

QPixmap DrawIcon(int size) {
  QPixmap pixmap(size, size);
  // Starting transparent lets the corners outside the rounded body show through.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // All coordinates below are on a 32-unit grid: at size 16 the scale is 0.5, at 64 it is 2.
  painter.scale(size / 32.0, size / 32.0);
  const QColor slate(0x2b, 0x33, 0x40);
  const QColor amber(0xf2, 0xa3, 0x3a);
  painter.setPen(Qt::NoPen);
  painter.setBrush(slate);
  painter.drawRoundedRect(QRectF(1, 5, 30, 22), 4, 4);
  painter.setBrush(amber);
  painter.drawRoundedRect(QRectF(4, 8, 24, 11), 2, 2);
  painter.setBrush(slate);
  painter.drawEllipse(QPointF(10.5, 13.5), 3, 3);
  painter.drawEllipse(QPointF(21.5, 13.5), 3, 3);
  painter.setBrush(amber);
  painter.drawPolygon(
      QPolygonF({QPointF(8, 27), QPointF(10, 22), QPointF(22, 22), QPointF(24, 27)}));
  return pixmap;
}

}  // namespace

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64}) icon.addPixmap(DrawIcon(size));
  return icon;
}

}  // namespace mervo
