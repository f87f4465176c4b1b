#pragma once

#include <QWidget>

namespace klavo {

// One piano key of the keyboard: a graphical check box that shows pressed while its value is 1.
// Mouse presses and releases are reported; the window decides what they do to the value.
class PianoKey final : public QWidget {
  Q_OBJECT

 public:
  PianoKey(const QString& caption, bool black, QWidget* parent);

  int Value() const { return value_; }
  void SetValue(int value);
  bool Black() const { return black_; }

 signals:
  void MouseDown();
  void MouseUp();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString caption_;
  bool black_;
  int value_ = 0;
};

}  // namespace klavo
