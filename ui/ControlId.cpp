#include "ui/ControlId.h"

#include <QVariant>
#include <QWidget>

namespace mervo {
namespace {

constexpr char kProperty[] = "mervoControlId";

}  // namespace

void SetControlId(QWidget* control, int id) { control->setProperty(kProperty, id); }

int ControlIdOf(const QWidget* control) { return control->property(kProperty).toInt(); }

QWidget* FindControl(const QWidget* dialog, int id) {
  for (QWidget* child : dialog->findChildren<QWidget*>())
    if (ControlIdOf(child) == id) return child;
  return nullptr;
}

}  // namespace mervo
