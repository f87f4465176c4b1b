#pragma once

#include "core/VideoFrame.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <atomic>
#include <mutex>

namespace mervo {

// The window a video plays in: draws the latest picture a stream handed over, scaled to fit
// and centred on black, and nothing at all before the first one, so an audio-only item leaves
// whatever lies under the view in sight. Pictures arrive on the stream's thread; the view keeps
// a copy of the newest and redraws on its own thread, dropping pictures it had no time to draw.
//
// Like the design's video window it has a message drain: key presses and mouse clicks on it go
// to that window instead, also while the view fills the screen.
class CVideoView final : public QWidget, public VideoFrameSink {
  Q_OBJECT

 public:
  explicit CVideoView(QWidget* parent = nullptr);

  // Any thread.
  void PresentFrame(const VideoFrame& frame) override;

  void SetMessageDrain(QWidget* drain) { drain_ = drain; }
  // Shows the view alone over the whole screen, or puts it back where it was. False when the
  // view is already in the mode asked for.
  bool SetFullScreen(bool on);
  bool IsFullScreen() const { return fullScreen_; }

  // Pictures handed over and pictures drawn so far (a picture replaced before it was drawn
  // counts only as handed over).
  int FramesPresented() const { return presented_.load(); }
  int FramesDrawn() const { return drawn_; }
  // A copy of the newest picture; null before the first.
  QImage CurrentFrame() const;

 signals:
  // A new picture was drawn.
  void FrameDrawn();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  // Hands an input event to the drain; false without one.
  bool Drain(QEvent* event);

  mutable std::mutex frameMutex_;
  QImage frame_;        // guarded by frameMutex_
  bool fresh_ = false;  // guarded: frame_ not drawn yet
  std::atomic<bool> updateQueued_{false};
  std::atomic<int> presented_{0};
  int drawn_ = 0;

  QPointer<QWidget> drain_;
  bool fullScreen_ = false;
  QPointer<QWidget> home_;  // the parent while full screen
  QRect homeGeometry_;
};

}  // namespace mervo
