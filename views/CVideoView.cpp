#include "views/CVideoView.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <cstring>
#include <utility>

namespace mervo {

CVideoView::CVideoView(QWidget* parent) : QWidget(parent) {
  // Every pixel is drawn once a picture exists; before that nothing is, so the parent shows.
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  setFocusPolicy(Qt::ClickFocus);
}

void CVideoView::PresentFrame(const VideoFrame& frame) {
  if (frame.width <= 0 || frame.height <= 0 || !frame.pixels) return;
  const QImage view(frame.pixels, frame.width, frame.height, frame.stride, QImage::Format_RGB32);
  {
    std::lock_guard lock(frameMutex_);
    if (frame_.size() != view.size()) frame_ = QImage(view.size(), QImage::Format_RGB32);
    for (int y = 0; y < view.height(); ++y)
      std::memcpy(frame_.scanLine(y), view.constScanLine(y), static_cast<size_t>(frame.width) * 4);
    fresh_ = true;
  }
  presented_.fetch_add(1);
  // One queued redraw at a time: a slow view skips pictures instead of piling up events.
  if (!updateQueued_.exchange(true)) {
    QMetaObject::invokeMethod(
        this,
        [this] {
          updateQueued_.store(false);
          // From the first picture on the view covers all it owns: nothing under it need be
          // drawn again for each picture.
          setAttribute(Qt::WA_OpaquePaintEvent, true);
          update();
        },
        Qt::QueuedConnection);
  }
}

QImage CVideoView::CurrentFrame() const {
  std::lock_guard lock(frameMutex_);
  return frame_.copy();
}

void CVideoView::paintEvent(QPaintEvent*) {
  bool fresh = false;
  QPainter painter(this);
  {
    std::lock_guard lock(frameMutex_);
    if (frame_.isNull()) return;
    const QSize fitted = frame_.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                       fitted);
    painter.fillRect(rect(), Qt::black);
    painter.drawImage(target, frame_);
    fresh = std::exchange(fresh_, false);
  }
  if (fresh) {
    ++drawn_;
    emit FrameDrawn();
  }
}

bool CVideoView::SetFullScreen(bool on) {
  if (on == fullScreen_) return false;
  if (on) {
    home_ = parentWidget();
    homeGeometry_ = geometry();
    const bool visible = isVisible() || !home_;
    QScreen* screen = home_ ? home_->screen() : this->screen();
    setParent(nullptr, Qt::Window | Qt::FramelessWindowHint);
    fullScreen_ = true;
    // Without a window manager a full-screen request alone changes nothing: cover the
    // screen ourselves.
    if (screen) setGeometry(screen->geometry());
    if (visible) {
      showFullScreen();
      activateWindow();
      setFocus();
    }
    return true;
  }
  fullScreen_ = false;
  setParent(home_, home_ ? Qt::Widget : Qt::Window);
  setGeometry(homeGeometry_);
  show();
  return true;
}

bool CVideoView::Drain(QEvent* event) {
  if (!drain_) return false;
  QCoreApplication::sendEvent(drain_, event);
  return true;
}

void CVideoView::keyPressEvent(QKeyEvent* event) {
  if (!Drain(event)) QWidget::keyPressEvent(event);
}

void CVideoView::mousePressEvent(QMouseEvent* event) {
  if (!Drain(event)) QWidget::mousePressEvent(event);
}

void CVideoView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!Drain(event)) QWidget::mouseDoubleClickEvent(event);
}

}  // namespace mervo
