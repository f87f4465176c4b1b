#pragma once

#include <QDialog>

class QLabel;

namespace mervo {

// The small window shown while the skin loads; the main window destroys it when it is ready.
class CToolWaiting final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 203;
  static constexpr int kTextId = 1189;
  static constexpr char kPleaseWait[] = "请等待......";

  explicit CToolWaiting(QWidget* parent = nullptr);
  void SetText(const QString& text);

 protected:
  // Enter and Escape neither close nor activate anything.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QLabel* text_;
};

}  // namespace mervo
