/*
 * A non-modal wait dialog that holds one centred label, whose text SetText replaces. Its key
 * handler swallows Return, Enter and Escape, so the keyboard cannot accept or dismiss the dialog.
 * All other keys go to QDialog's default handling.
 */
#include "ui/CToolWaiting.h"

#include "ui/ControlId.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace mervo {

CToolWaiting::CToolWaiting(QWidget* parent) : QDialog(parent), text_(new QLabel(this)) {
  SetControlId(this, kDialogId);
  SetControlId(text_, kTextId);
  setWindowTitle("MervoTape");
  setModal(false);
  text_->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(32, 20, 32, 20);
  layout->addWidget(text_);
}

void CToolWaiting::SetText(const QString& text) { text_->setText(text); }

void CToolWaiting::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
      event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace mervo
