#include "ui/ControlId.h"

#include <QVariant>
#include <QWidget>

#include <vector>

namespace mervo {
namespace {

constexpr char kProperty[] = "mervoControlId";

}  // namespace

void SetControlId(QWidget* control, int id) { control->setProperty(kProperty, id); }

int ControlIdOf(const QWidget* control) { return control->property(kProperty).toInt(); }

QWidget* FindControl(const QWidget* dialog, int id) {
  // Level by level: design numbers repeat across dialogs (the main window's help line and the
  // video page's save button are both 1086), and a dialog's own control is nearer than any of a
  // page it holds.
  std::vector<const QWidget*> level{dialog};
  while (!level.empty()) {
    std::vector<const QWidget*> next;
    for (const QWidget* parent : level) {
      for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (ControlIdOf(child) == id) return child;
        next.push_back(child);
      }
    }
    level = std::move(next);
  }
  return nullptr;
}

}  // namespace mervo
