/*
 * Draws a skin button and keeps its look in step with the mouse. A first move without a held
 * button sets hover and starts a timer that polls the cursor every kLeaveCheckMs. A press sets
 * pressed, and a release inside sets released. Leaving, hiding, disabling, a release outside, or
 * the timer finding the cursor gone all go through ClearHover, which stops the timer and returns
 * to normal. Each paint draws the frame, then the image for the state, then any caption.
 */
#include "skin/CSkinButton.h"

#include "core/Paths.h"
#include "ui/ControlId.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include <optional>

namespace mervo {
namespace {

// An image the button may show: nothing for an empty path, a failure for a path that does not
// load.
std::optional<QPixmap> LoadButtonImage(const std::string& path) {
  // An empty path is not a failure: it gives a null pixmap, which the caller may keep to mean no
  // image.
  if (path.empty()) return QPixmap();
  if (!PathExists(path)) return std::nullopt;
  QPixmap image(QString::fromStdString(path));
  if (image.isNull()) return std::nullopt;
  return image;
}

}  // namespace

CSkinButton::CSkinButton(QWidget* parent, int id, const QString& caption)
    : QAbstractButton(parent) {
  SetControlId(this, id);
  setText(caption);
  setMouseTracking(true);
  // The pages act on clicks only; the keyboard focus stays with the page's own controls.
  setFocusPolicy(Qt::NoFocus);
  leaveTimer_.setInterval(kLeaveCheckMs);
  connect(&leaveTimer_, &QTimer::timeout, this, &CSkinButton::CheckCursorLeft);
}

bool CSkinButton::SetImages(const std::string& normal, const std::string& hover,
                            const std::string& pressed) {
  const std::optional<QPixmap> n = LoadButtonImage(normal);
  const std::optional<QPixmap> h = LoadButtonImage(hover);
  const std::optional<QPixmap> p = LoadButtonImage(pressed);
  // All three images are loaded before any is kept, so a failure leaves the old ones. Normal and
  // hover must be given, but pressed may be empty and then stays null.
  if (normal.empty() || hover.empty() || !n || !h || !p) return false;
  normal_ = *n;
  hover_ = *h;
  pressed_ = *p;
  update();
  return true;
}

void CSkinButton::SetSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  update();
}

void CSkinButton::ClearHover() {
  leaveTimer_.stop();
  inside_ = false;
  if (state_ == State::kNormal) return;
  state_ = State::kNormal;
  update();
}

void CSkinButton::FitToImage() {
  if (!normal_.isNull()) resize(normal_.size());
}

QSize CSkinButton::sizeHint() const {
  if (!normal_.isNull()) return normal_.size();
  // Without an image the caption sets the size, padded 16 pixels wide and 8 high: a caption of 40
  // by 14 gives 56 by 22.
  return fontMetrics().size(Qt::TextShowMnemonic, text()) + QSize(16, 8);
}

const QPixmap& CSkinButton::ImageForState() const {
  // A disabled button shows the pressed image whatever its state. A selected one shows it too, or
  // hover when there is none.
  if (!isEnabled()) return pressed_;
  if (selected_) return pressed_.isNull() ? hover_ : pressed_;
  switch (state_) {
    case State::kNormal:
      return normal_;
    case State::kHover:
    case State::kReleased:
      return hover_;
    case State::kPressed:
      return pressed_.isNull() ? hover_ : pressed_;
  }
  return normal_;
}

void CSkinButton::DrawFrame(QPainter& painter) const {
  // Hover and released get a raised frame; pressed gets a sunken one with the light and shadow
  // edges swapped.
  if (!isEnabled() || state_ == State::kNormal) return;
  const bool sunken = state_ == State::kPressed;
  const QColor light = palette().color(QPalette::Light);
  const QColor shadow = palette().color(QPalette::Shadow);
  // Shrunk by one so that the right and bottom lines fall on the last pixel inside the widget.
  const QRect r = rect().adjusted(0, 0, -1, -1);
  painter.setPen(sunken ? shadow : light);
  painter.drawLine(r.topLeft(), r.topRight());
  painter.drawLine(r.topLeft(), r.bottomLeft());
  painter.setPen(sunken ? light : shadow);
  painter.drawLine(r.bottomLeft(), r.bottomRight());
  painter.drawLine(r.topRight(), r.bottomRight());
}

void CSkinButton::paintEvent(QPaintEvent*) {
  // The button is not opaque, so what the parent painted under it is already there: the
  // background layer needs no drawing of its own.
  QPainter painter(this);
  DrawFrame(painter);
  const QPixmap& image = ImageForState();
  if (!image.isNull()) painter.drawPixmap(0, 0, image);
  if (text().isEmpty()) return;
  QRect textRect = rect();
  if (!isEnabled()) {
    // Embossed like a disabled caption: a light copy one pixel down and right under the grey.
    painter.setPen(palette().color(QPalette::Light));
    painter.drawText(textRect.translated(1, 1), Qt::AlignCenter | Qt::TextShowMnemonic, text());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
  } else if (state_ == State::kHover || state_ == State::kReleased) {
    painter.setPen(palette().color(QPalette::Highlight));
  } else {
    painter.setPen(palette().color(QPalette::WindowText));
  }
  // An enabled pressed caption shifts one pixel down and right, matching the sunken frame.
  if (state_ == State::kPressed && isEnabled()) textRect.translate(1, 1);
  painter.drawText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

void CSkinButton::mouseMoveEvent(QMouseEvent* event) {
  // Moves with the left button held stop here and never reach the base class, so a drag does not
  // set hover.
  if (event->buttons() & Qt::LeftButton) {
    event->accept();
    return;
  }
  // Only the first move after entering sets hover, and repaint draws it at once.
  if (!inside_ && isEnabled()) {
    inside_ = true;
    state_ = State::kHover;
    repaint();
    leaveTimer_.start();
  }
  QAbstractButton::mouseMoveEvent(event);
}

void CSkinButton::CheckCursorLeft() {
  if (!inside_ || !isEnabled()) return;
  // QCursor::pos is in screen coordinates, so the button's rectangle is mapped there before the
  // test.
  const QRect onScreen(mapToGlobal(QPoint(0, 0)), size());
  if (!onScreen.contains(QCursor::pos())) ClearHover();
}

void CSkinButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    state_ = State::kPressed;
    repaint();
  }
  QAbstractButton::mousePressEvent(event);
}

void CSkinButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // A press that ends outside the button leaves no hover behind.
    if (rect().contains(event->position().toPoint())) {
      state_ = State::kReleased;
      repaint();
    } else {
      ClearHover();
    }
  }
  QAbstractButton::mouseReleaseEvent(event);
}

void CSkinButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange && !isEnabled()) ClearHover();
  QAbstractButton::changeEvent(event);
}

void CSkinButton::leaveEvent(QEvent* event) {
  ClearHover();
  QAbstractButton::leaveEvent(event);
}

void CSkinButton::hideEvent(QHideEvent* event) {
  ClearHover();
  QAbstractButton::hideEvent(event);
}

}  // namespace mervo
