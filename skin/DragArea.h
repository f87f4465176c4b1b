#pragma once

#include <QPoint>
#include <QRect>

#include <optional>

namespace mervo {

struct SkinRect;

// Dragging a borderless window by an area of its background. Points are in the window's
// client coordinates; the press point stays under the cursor while the window moves, so the
// origin is never updated during a drag.
class DragArea {
 public:
  void SetArea(const QRect& area) { area_ = area; }
  const QRect& Area() const { return area_; }
  bool Dragging() const { return origin_.has_value(); }

  // Left button pressed (or double-clicked) at `point`: true when a drag starts there.
  bool Press(const QPoint& point);
  // The offset to move the window by, when exactly the left button is held without any key,
  // inside the area, during a drag.
  std::optional<QPoint> Move(const QPoint& point, Qt::MouseButtons buttons,
                             Qt::KeyboardModifiers modifiers) const;
  void Release() { origin_.reset(); }

 private:
  QRect area_;
  std::optional<QPoint> origin_;
};

// The skin gives the drag area as left, top, right and bottom, unlike every other rectangle;
// right and bottom lie just outside the area.
QRect DragAreaFromSkin(const SkinRect& ltrb);

}  // namespace mervo
