/*
 * Paints a skinned slider in skin colours: a shaded background, a sunken channel, a progress mark
 * along the channel and a shaded thumb. The progress position is kept apart from the slider's
 * value and is set through SetProgress. Mouse moves pick the thumb's hover colour. Timer ticks
 * switch thumb and background between the progress colour and a grey. Some navigation keys are
 * swallowed before QSlider sees them.
 */
#include "skin/CProSliderCtrl.h"

#include "skin/SkinTable.h"
#include "skin/SliderShading.h"
#include "ui/ControlId.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <qdrawutil.h>

#include <array>

namespace mervo {
namespace {

constexpr int kBackgroundFirstStep = 5;
constexpr int kProgressFirstStep = 20;
// The platform slider's channel is four pixels thick; the drawing widens it by five on each
// side across the slider and frames it with a two-pixel sunken edge.
constexpr int kChannelThicknessPx = 4;
constexpr int kChannelWideningPx = 5;
constexpr int kEdgePx = 2;

QColor SkinColour(const std::array<int32_t, 3>& rgb) {
  return QColor(SkinColourComponent(rgb[0]), SkinColourComponent(rgb[1]),
                SkinColourComponent(rgb[2]));
}

}  // namespace

CProSliderCtrl::CProSliderCtrl(const SliderColours& colours, int id, QWidget* parent,
                               Qt::Orientation orientation)
    : QSlider(orientation, parent),
      background_(SkinColour(colours.background)),
      progress_(SkinColour(colours.progress)),
      thumbOver_(SkinColour(colours.thumbOver)),
      thumbOut_(SkinColour(colours.thumbOut)),
      thumbPressed_(SkinColour(colours.thumbPressed)),
      thumb_(thumbOut_) {
  SetControlId(this, id);
  // Tracking makes mouseMoveEvent arrive without a button held, so the hover colour follows the
  // pointer.
  setMouseTracking(true);
}

void CProSliderCtrl::SetProgressRange(int16_t /*minimum*/, int16_t maximum) {
  // Only the maximum is stored; ProgressMarkEnd works from the position and this maximum.
  progressMaximum_ = maximum;
}

int32_t CProSliderCtrl::SetProgress(int32_t position) {
  const int32_t previous = progressPosition_;
  progressPosition_ = position;
  update();
  // Returns the position it replaces.
  return previous;
}

QRect CProSliderCtrl::ThumbRect() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  // Taken from the style with the slider's current option, so it matches where QSlider itself
  // takes the handle.
  return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

QRect CProSliderCtrl::ChannelRect() const {
  // The channel runs between the thumb's centres at both ends, centred across the slider.
  const QRect thumb = ThumbRect();
  if (orientation() == Qt::Horizontal) {
    const int half = thumb.width() / 2;
    const QRect channel(half, (height() - kChannelThicknessPx) / 2, width() - 2 * half,
                        kChannelThicknessPx);
    // For a 200 by 20 slider with a 10-pixel thumb, the channel (5, 8, 190, 4) becomes (5, 5, 190,
    // 10) and then (7, 5, 186, 10).
    return channel.adjusted(0, -kChannelWideningPx + kEdgePx, 0, kChannelWideningPx - kEdgePx)
        .adjusted(kEdgePx, 0, -kEdgePx, 0);
  }
  const int half = thumb.height() / 2;
  const QRect channel((width() - kChannelThicknessPx) / 2, half, kChannelThicknessPx,
                      height() - 2 * half);
  return channel.adjusted(-kChannelWideningPx + kEdgePx, 0, kChannelWideningPx - kEdgePx, 0)
      .adjusted(0, kEdgePx, 0, -kEdgePx);
}

QRect CProSliderCtrl::ProgressMarkRect() const {
  const QRect channel = ChannelRect();
  if (orientation() == Qt::Horizontal) {
    const int end = ProgressMarkEnd(channel.width(), progressPosition_, progressMaximum_);
    // The mark runs from kProgressMarkStart to the pixel before end, one pixel beyond the channel
    // on each side across it.
    return QRect(QPoint(kProgressMarkStart, channel.top() - 1),
                 QPoint(end - 1, channel.bottom() + 1));
  }
  const int end = ProgressMarkEnd(channel.height(), progressPosition_, progressMaximum_);
  return QRect(QPoint(channel.left() - 1, kProgressMarkStart), QPoint(channel.right() + 1, end - 1));
}

void CProSliderCtrl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  FillShaded(painter, rect(), background_, kBackgroundFirstStep, true, orientation());

  const QRect channel = ChannelRect();
  // The frame sits kEdgePx outside the channel, so the channel rectangle stays inside it: (7, 5,
  // 186, 10) is framed at (5, 3, 190, 14).
  qDrawShadePanel(&painter, channel.adjusted(-kEdgePx, -kEdgePx, kEdgePx, kEdgePx), palette(),
                  true, kEdgePx);
  QRect mark = ProgressMarkRect();
  // A maximum of 0 still shows the mark's start as a one-pixel sliver.
  if (mark.width() < 1) mark.setWidth(1);
  if (mark.height() < 1) mark.setHeight(1);
  FillShaded(painter, mark, progress_, kProgressFirstStep, true, orientation());

  QStyleOptionSlider option;
  initStyleOption(&option);
  if (tickPosition() != NoTicks) {
    // Only the tick marks come from the style; the groove and handle are painted here.
    option.subControls = QStyle::SC_SliderTickmarks;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
  }
  // thumb_ keeps the pressed colour after this until a mouse move or timer tick sets it again.
  if (isSliderDown()) thumb_ = thumbPressed_;
  // The thumb is painted last, so it covers the channel and mark.
  FillShaded(painter, ThumbRect(), thumb_, std::nullopt, false, orientation());
}

void CProSliderCtrl::mouseMoveEvent(QMouseEvent* event) {
  // The hot area is two pixels wider and two pixels shorter on each side: a thumb at (40, 2, 10,
  // 16) gives (38, 4, 14, 12).
  const QRect hot = ThumbRect().adjusted(-2, 2, 2, -2);
  thumb_ = hot.contains(event->position().toPoint()) ? thumbOver_ : thumbOut_;
  update();
  // The colour is chosen before the base class handles dragging.
  QSlider::mouseMoveEvent(event);
}

void CProSliderCtrl::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Up:
    case Qt::Key_Down:
      // Accepted here, these keys neither change the value nor reach the parent: Up and Down leave
      // the value alone, and Return, Enter and Escape stay with the slider. Left, Right and the
      // other keys still go to QSlider.
      event->accept();
      return;
    default:
      QSlider::keyPressEvent(event);
  }
}

void CProSliderCtrl::timerEvent(QTimerEvent* event) {
  // Every timer tick the slider sees (its own repeat timer while the mouse holds the channel)
  // switches thumb and background between the progress colour and its grey.
  if (!blink_) {
    // The progress colour's green component is used for all three channels: progress (200, 120,
    // 40) gives grey (120, 120, 120).
    const int grey = progress_.green();
    // background_ is overwritten as well, so after the first tick the skin's background colour is
    // no longer painted.
    thumb_ = background_ = QColor(grey, grey, grey);
  } else {
    thumb_ = background_ = progress_;
  }
  blink_ = !blink_;
  update();
  // The base class still gets the tick, so the slider's own repeat action goes on.
  QSlider::timerEvent(event);
}

}  // namespace mervo
