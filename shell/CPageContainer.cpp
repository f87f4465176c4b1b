/*
 * Hold records both children for the accessors, then places each at its skin rectangle, raises it
 * and shows it.
 */
#include "shell/CPageContainer.h"

#include "skin/SkinTable.h"

namespace mervo {

CPageContainer::CPageContainer(QWidget* parent, int dialogId, const std::string& background)
    : CSkinnedWindow(parent, dialogId, background) {}

void CPageContainer::Hold(QWidget* first, const SkinRect& firstRect, QWidget* second,
                          const SkinRect& secondRect) {
  first_ = first;
  second_ = second;
  // The first child is handled before the second, so where the two rectangles overlap the second
  // ends up on top.
  for (auto [child, rect] : {std::pair{first, firstRect}, std::pair{second, secondRect}}) {
    child->setGeometry(ToQRect(rect));
    child->raise();
    child->show();
  }
}

}  // namespace mervo
