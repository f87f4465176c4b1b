#pragma once

#include <QImage>
#include <QWidget>

#include <string>

namespace mervo {

// A static picture from the skin, stretched over the control, that reports double clicks and
// holds child windows (a video view) drawn over it.
class CSkinPicture final : public QWidget {
  Q_OBJECT

 public:
  CSkinPicture(QWidget* parent, int id, const std::string& imagePath);

 signals:
  void DoubleClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QImage picture_;
};

}  // namespace mervo
