/*
 * Draws a two-half oscilloscope. ShowBlock copies the newest left and right 16-bit values into
 * member buffers, records which halves to draw, latches per-half clipping flags and repaints at
 * once. ShowGrid and ClearLowerHalf clear flags and schedule a redraw instead. Every paint goes
 * through Draw: first grid and labels, then each shown half as one polyline, then the clip marks.
 * Pens come only from MakePens, which Place calls.
 */
#include "views/CWaveView.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace mervo {
namespace {

// Only exactly 32767 or -32768 counts as full scale; 32766 does not.
bool ReachesFullScale(const std::vector<int16_t>& values) {
  return std::any_of(values.begin(), values.end(),
                     [](int16_t v) { return v == INT16_MAX || v == INT16_MIN; });
}

}  // namespace

CWaveView::CWaveView(const WaveViewLabels& labels, QWidget* parent)
    : QWidget(parent),
      upperLabel_(QString::fromUtf8(labels.upper)),
      lowerLabel_(QString::fromUtf8(labels.lower)),
      labelInsetPx_(labels.verticalInsetPx) {
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::ArrowCursor);
  // Every pixel is painted on each redraw, so Qt need not clear first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

CWaveView* CWaveView::Place(const WaveViewLabels& labels, QWidget* parent, const QRect& rect) {
  auto* view = new CWaveView(labels, parent);
  view->setGeometry(rect);
  view->MakePens();
  view->show();
  return view;
}

void CWaveView::MakePens() {
  wavePen_ = QPen(QColor(kWaveColour), 1, Qt::SolidLine);
  centrePen_ = QPen(QColor(kCentreColour), 2, Qt::SolidLine);
}

void CWaveView::ShowBlock(const uint8_t* left, const uint8_t* right, size_t bytesPerChannel,
                          bool drawUpper, bool drawLower) {
  // An odd byte count drops the last byte, e.g. 1025 bytes give 512 values. The bytes are read as
  // int16_t in host byte order.
  const size_t count = bytesPerChannel / 2;
  // resize() keeps the capacity, so a steady block size allocates nothing.
  left_.resize(count);
  right_.resize(count);
  // With zero values the copy is skipped, so the pointers are not read. DrawHalf then draws
  // nothing, because it needs at least two values.
  if (count) {
    std::memcpy(left_.data(), left, count * 2);
    std::memcpy(right_.data(), right, count * 2);
  }
  upperShown_ = drawUpper;
  lowerShown_ = drawLower;
  // The flags latch: a quiet later block never clears them, and only ShowGrid does. A half that is
  // not drawn is not checked.
  if (drawUpper && !upperClipped_) upperClipped_ = ReachesFullScale(left_);
  if (drawLower && !lowerClipped_) lowerClipped_ = ReachesFullScale(right_);
  // repaint draws synchronously, unlike the queued update used by ShowGrid and ClearLowerHalf.
  repaint();
}

void CWaveView::ShowGrid() {
  upperShown_ = lowerShown_ = false;
  upperClipped_ = lowerClipped_ = false;
  update();
}

void CWaveView::ClearLowerHalf() {
  lowerShown_ = false;
  const Half lower = LowerHalf();
  // The region is inset 4 pixels on each side, so the frame and the half's edges are not painted
  // over.
  update(QRect(4, lower.top + 4, width() - 8, lower.bottom - lower.top - 8));
}

int CWaveView::SampleY(int top, int bottom, int16_t value) {
  const int mid = (top + bottom) / 2;
  // Example: for top 0 and bottom 49, mid is 24. 32767 maps to 24 + 24 = 48, and -32768 to 24 - 24
  // = 0, because integer division truncates toward zero.
  return mid + value * (bottom - top) / 65535;
}

// Example: with height 100 the upper half is 0 to 49 and the lower half 51 to 100. The two rows
// between them are the gap that DrawGrid fills separately.
CWaveView::Half CWaveView::UpperHalf() const { return {0, (height() - 2) / 2}; }
CWaveView::Half CWaveView::LowerHalf() const { return {(height() + 2) / 2, height()}; }

void CWaveView::DrawGrid(QPainter& painter) const {
  const int w = width();
  const int h = height();
  QFont font("Impact");
  font.setPointSize(10);
  painter.setFont(font);
  for (const auto& [half, label] :
       {std::pair{UpperHalf(), &upperLabel_}, std::pair{LowerHalf(), &lowerLabel_}}) {
    painter.fillRect(QRect(0, half.top, w, half.bottom - half.top), QColor(kBackground));
    painter.setPen(QColor(kLabelColour));
    // The label box sits 2 pixels in from each side and labelInsetPx_ from the half's top and
    // bottom.
    const QRect box(2, half.top + labelInsetPx_, w - 4, half.bottom - half.top - 2 * labelInsetPx_);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, *label);
  }
  // The gap between the halves belongs to neither; it is background too.
  painter.fillRect(QRect(0, UpperHalf().bottom, w, LowerHalf().top - UpperHalf().bottom),
                   QColor(kBackground));
  if (centrePen_)
    painter.setPen(*centrePen_);
  else
    painter.setPen(QPen());
  // The centre line, at h/2, falls in the gap between the halves and is drawn after the gap fill,
  // so the fill does not hide it.
  painter.drawLine(0, h / 2, w, h / 2);
  painter.setPen(QPen(QColor(kQuarterColour), 1));
  painter.drawLine(kQuarterLineStartX, h / 4, w, h / 4);
  painter.drawLine(kQuarterLineStartX, 3 * h / 4, w, 3 * h / 4);
  painter.setPen(QPen(QColor(kFrameColour), 1));
  painter.setBrush(Qt::NoBrush);
  // The size is reduced by one because a 1-pixel outline covers one extra pixel to the right and
  // below; this keeps the frame inside the widget.
  painter.drawRect(0, 0, w - 1, h - 1);
}

void CWaveView::DrawHalf(QPainter& painter, const Half& half,
                         const std::vector<int16_t>& values) const {
  // A single value only sets the starting point, so nothing shows.
  if (values.size() < 2) return;
  // The float step is accumulated and then truncated. With 300 values across 200 pixels the step
  // is about 0.67, so some neighbouring points share an x column, and the last point lands short
  // of the right edge.
  const float step = static_cast<float>(width()) / static_cast<float>(values.size());
  // One polyline instead of a call per segment: the same pixels at a fraction of the cost.
  points_.resize(values.size());
  points_[0] = QPoint(0, SampleY(half.top, half.bottom, values[0]));
  float x = 0;
  for (size_t i = 1; i < values.size(); ++i) {
    x += step;
    points_[i] = QPoint(static_cast<int>(x), SampleY(half.top, half.bottom, values[i]));
  }
  painter.drawPolyline(points_.data(), static_cast<int>(points_.size()));
}

void CWaveView::Draw(QPainter& painter) const {
  DrawGrid(painter);
  if (wavePen_)
    painter.setPen(*wavePen_);
  else
    painter.setPen(QPen());
  if (upperShown_) DrawHalf(painter, UpperHalf(), left_);
  if (lowerShown_) DrawHalf(painter, LowerHalf(), right_);
  // Clip marks are drawn last, so they sit on top of the waveform.
  if (upperClipped_) DrawClipMark(painter, UpperHalf());
  if (lowerClipped_) DrawClipMark(painter, LowerHalf());
}

void CWaveView::DrawClipMark(QPainter& painter, const Half& half) const {
  // The mark is a kClipMarkPx square, 3 pixels in from the right edge and 3 pixels below the top
  // of its half.
  painter.fillRect(QRect(width() - kClipMarkPx - 3, half.top + 3, kClipMarkPx, kClipMarkPx),
                   QColor(kClipColour));
}

void CWaveView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Draw(painter);
}

}  // namespace mervo
