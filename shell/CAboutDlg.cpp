/*
 * Builds the about box as a three-column grid: the 48-pixel program picture spans both rows on the
 * left, the version text sits above the link, and the OK button is top right as the default
 * button. The link label is made with the dialog as parent and is then moved into a light strip of
 * its own. The dialog is then fixed to the size its layout asks for.
 */
#include "shell/CAboutDlg.h"

#include "shell/ProgramIcon.h"
#include "ui/CLinkLabel.h"
#include "ui/ControlId.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace mervo {
namespace {

// The strip's fill colour, applied through the frame's Window palette role.
constexpr QRgb kLinkStripColour = 0xE8EAEE;

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent, const QString& homeAddress, Prompts& prompts)
    : QDialog(parent), link_(new CLinkLabel(this, kLinkId, QString(), prompts)) {
  SetControlId(this, kDialogId);
  setWindowTitle(QString::fromUtf8(kTitle));
  auto* picture = new QLabel(this);
  picture->setPixmap(ProgramIcon().pixmap(48, 48));
  auto* version = new QLabel(QString::fromUtf8(kVersionText), this);
  auto* ok = new QPushButton("OK", this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  link_->SetUrl(homeAddress);
  link_->SetUnderline(false);

  // The link keeps its web colours, dark blue and purple, which do not read on a dark window:
  // it sits on a light strip of its own.
  auto* linkStrip = new QFrame(this);
  QPalette light = linkStrip->palette();
  light.setColor(QPalette::Window, QColor(kLinkStripColour));
  linkStrip->setPalette(light);
  linkStrip->setAutoFillBackground(true);
  auto* stripLayout = new QHBoxLayout(linkStrip);
  stripLayout->setContentsMargins(8, 3, 8, 3);
  // Reparented so that it draws over the strip's filled background rather than the dialog's.
  link_->setParent(linkStrip);
  stripLayout->addWidget(link_);

  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setHorizontalSpacing(16);
  layout->addWidget(picture, 0, 0, 2, 1, Qt::AlignTop);
  layout->addWidget(version, 0, 1);
  layout->addWidget(linkStrip, 1, 1, Qt::AlignLeft);
  layout->addWidget(ok, 0, 2, Qt::AlignTop);
  // Called after every widget is in the layout, so the hint covers them all; the fixed size also
  // stops the user resizing the box.
  setFixedSize(sizeHint());
}

}  // namespace mervo
