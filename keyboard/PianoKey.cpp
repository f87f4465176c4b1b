/*
 * Draws one piano key and reports left-button presses and releases on it as signals. A value of 1
 * draws the key as down; any other value draws it as up.
 */
#include "keyboard/PianoKey.h"

#include <QMouseEvent>
#include <QPainter>

namespace klavo {

PianoKey::PianoKey(const QString& caption, bool black, QWidget* parent)
    : QWidget(parent), caption_(caption), black_(black) {
  // Focus comes only from a click, never from Tab.
  setFocusPolicy(Qt::ClickFocus);
  setAccessibleName(caption);
}

void PianoKey::SetValue(int value) {
  // Repaints only when the value changes.
  if (value == value_) return;
  value_ = value;
  update();
}

void PianoKey::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool down = value_ == 1;
  QColor face = black_ ? QColor(30, 30, 34) : QColor(250, 250, 246);
  if (down) face = black_ ? QColor(70, 90, 140) : QColor(190, 205, 240);
  // The top edge is moved 4 pixels above the widget, so the upper rounded corners are cut off and
  // the key looks square at the top.
  const QRectF r = QRectF(rect()).adjusted(0.5, -4.0, -0.5, -0.5);
  p.setPen(QPen(QColor(20, 20, 20), 1));
  p.setBrush(face);
  p.drawRoundedRect(r, 4, 4);
  p.setPen(black_ ? QColor(230, 230, 230) : QColor(60, 60, 60));
  // The caption sits centred, 8 pixels above the bottom edge.
  p.drawText(rect().adjusted(0, 0, 0, -8), Qt::AlignHCenter | Qt::AlignBottom, caption_);
}

void PianoKey::mousePressEvent(QMouseEvent* event) {
  // Other buttons are ignored.
  if (event->button() == Qt::LeftButton) emit MouseDown();
}

void PianoKey::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit MouseUp();
}

}  // namespace klavo
