/*
 * Builds a modal dialog with one slider per control that the camera stream reports, each ranged
 * and set from its control. Every slider change goes straight to the stream under the control's
 * name. exec blocks until Close, and the dialog on the stack deletes its child widgets when the
 * function returns.
 */
#include "pages/CameraSettingsDialog.h"

#include "platform/camera/CameraSystem.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSlider>

namespace mervo {

void ShowCameraSettings(QWidget* parent, CameraStream& stream) {
  QDialog dialog(parent);
  dialog.setWindowTitle(QString::fromUtf8("视频设置"));
  auto* form = new QFormLayout(&dialog);
  for (const CameraControl& control : stream.Controls()) {
    auto* slider = new QSlider(Qt::Horizontal, &dialog);
    slider->setObjectName(QString::fromStdString(control.name));
    slider->setRange(control.minimum, control.maximum);
    slider->setValue(control.value);
    slider->setMinimumWidth(220);
    QObject::connect(slider, &QSlider::valueChanged, &dialog,
                     [&stream, name = control.name](int value) { stream.SetControl(name, value); });
    form->addRow(QString::fromStdString(control.name), slider);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  // The dialog is placed 30 pixels right of and below the parent's top-left corner, or at screen
  // position 30,30 without a parent.
  dialog.move(parent ? parent->mapToGlobal(QPoint(30, 30)) : QPoint(30, 30));
  dialog.exec();
}

}  // namespace mervo
