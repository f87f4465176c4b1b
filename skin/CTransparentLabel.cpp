#include "skin/CTransparentLabel.h"

namespace mervo {

CTransparentLabel::CTransparentLabel(QWidget* parent) : QLabel(parent) {
  setAutoFillBackground(false);
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, Qt::white);
  setPalette(colours);
}

void CTransparentLabel::SetText(const QString& text) {
  // Hiding first makes the parent repaint the whole label area, so no trace of a longer old
  // text survives under the new one.
  const bool shown = !isHidden();
  hide();
  setText(text);
  if (shown) show();
}

}  // namespace mervo
