/*
 * Press records where a drag begins inside the area, and Move turns each later point into an
 * offset from it until Release.
 */
#include "skin/DragArea.h"

#include "skin/SkinTable.h"

namespace mervo {

bool DragArea::Press(const QPoint& point) {
  if (!area_.contains(point)) return false;
  origin_ = point;
  return true;
}

std::optional<QPoint> DragArea::Move(const QPoint& point, Qt::MouseButtons buttons,
                                     Qt::KeyboardModifiers modifiers) const {
  if (!origin_ || buttons != Qt::LeftButton || modifiers != Qt::NoModifier ||
      !area_.contains(point))
    return std::nullopt;
  return point - *origin_;
}

QRect DragAreaFromSkin(const SkinRect& ltrb) {
  // Takes one off right and bottom: 10,10,110,60 gives a 100 by 50 rectangle.
  return QRect(QPoint(ltrb.x, ltrb.y), QPoint(ltrb.width - 1, ltrb.height - 1));
}

}  // namespace mervo
