#pragma once

class QWidget;

namespace mervo {

// Dialogs and controls keep their design numbers; tests and pages find controls by them.
void SetControlId(QWidget* control, int id);
int ControlIdOf(const QWidget* control);  // 0 when none was set
// The control with the number nearest to `dialog` (its own before those of the pages it holds).
QWidget* FindControl(const QWidget* dialog, int id);

}  // namespace mervo
