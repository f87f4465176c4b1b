#pragma once

class QWidget;

namespace mervo {

// Dialogs and controls keep their design numbers; tests and pages find controls by them.
void SetControlId(QWidget* control, int id);
int ControlIdOf(const QWidget* control);  // 0 when none was set
// The control nearest to `dialog` with that number (a dialog's own before those of the pages
// and panels inside it); null when there is none.
QWidget* FindControl(const QWidget* dialog, int id);

}  // namespace mervo
