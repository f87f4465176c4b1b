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
  // Level by level: numbers are unique within one dialog only, and a dialog's own control is
  // nearer than a control of a page or panel it holds that happens to share the number.
  QList<QWidget*> level = dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  while (!level.isEmpty()) {
    QList<QWidget*> next;
    for (QWidget* child : level) {
      if (ControlIdOf(child) == id) return child;
      next += child->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    }
    level.swap(next);
  }
  return nullptr;
}

}  // namespace mervo
