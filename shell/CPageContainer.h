#pragma once

#include "skin/CSkinnedWindow.h"

namespace mervo {

struct SkinRect;

// A page of the main window that holds two working pages side by side, each at its skin
// rectangle inside the container. The children live as long as the container; hiding the
// container hides them.
class CPageContainer : public CSkinnedWindow {
  Q_OBJECT

 public:
  QWidget* FirstChild() const { return first_; }
  QWidget* SecondChild() const { return second_; }

 protected:
  CPageContainer(QWidget* parent, int dialogId, const std::string& background);
  // Places the children in this order, each on top at its rectangle, shown.
  void Hold(QWidget* first, const SkinRect& firstRect, QWidget* second, const SkinRect& secondRect);

 private:
  QWidget* first_ = nullptr;
  QWidget* second_ = nullptr;
};

}  // namespace mervo
