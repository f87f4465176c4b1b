#pragma once

#include <QImage>
#include <QWidget>

#include <string>

namespace mervo {

struct SkinRect;

// A borderless window drawn from one skin bitmap: the bitmap is stretched over the whole client
// area, and the outline is cut from the unscaled bitmap once, so a window larger than its
// bitmap keeps the bitmap's outline at its top left corner. Pages and containers derive from it.
class CSkinnedWindow : public QWidget {
  Q_OBJECT

 public:
  // `dialogId` is the window's design number (see ControlId.h); an empty or unloadable
  // `backgroundPath` leaves the window rectangular and plain.
  CSkinnedWindow(QWidget* parent, int dialogId, const std::string& backgroundPath);

  const QImage& Background() const { return background_; }
  // Places the window at a skin rectangle of its parent.
  void MoveTo(const SkinRect& rect);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage background_;
};

// A skin rectangle (x, y, width, height) as a Qt rectangle.
QRect ToQRect(const SkinRect& rect);

}  // namespace mervo
