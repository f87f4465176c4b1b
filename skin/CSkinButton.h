#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QTimer>

#include <string>

namespace mervo {

// A push button drawn from three skin bitmaps (normal, mouse over, pressed) over whatever its
// parent painted under it. Without images it shows its caption instead.
class CSkinButton final : public QAbstractButton {
  Q_OBJECT

 public:
  enum class State { kHover = 0, kNormal = 1, kReleased = 2, kPressed = 3 };
  // How often the button looks whether the cursor has left it: the cursor can leave faster
  // than any mouse move reaches the button.
  static constexpr int kLeaveCheckMs = 10;

  // `id` is the control's design number; `caption` shows while no images are loaded.
  CSkinButton(QWidget* parent, int id, const QString& caption);

  // Loads all three images at their natural size; when one of them is missing or does not load,
  // returns false and keeps the images the button had. An empty pressed path means none.
  bool SetImages(const std::string& normal, const std::string& hover,
                 const std::string& pressed);
  // Resizes the button to its normal image, keeping its position.
  void FitToImage();

  State CurrentState() const { return state_; }
  // A selected button shows its pressed image for as long as it stays selected: the main
  // window marks the button of the page on show this way.
  void SetSelected(bool selected);
  bool IsSelected() const { return selected_; }
  // Back to the normal look; for when the cursor left by a way no mouse move reports (a menu
  // took the mouse, the press ended elsewhere).
  void ClearHover();
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void CheckCursorLeft();
  const QPixmap& ImageForState() const;
  void DrawFrame(QPainter& painter) const;

  QPixmap normal_;
  QPixmap hover_;
  QPixmap pressed_;
  State state_ = State::kNormal;
  bool inside_ = false;
  bool selected_ = false;
  QTimer leaveTimer_;
};

}  // namespace mervo
