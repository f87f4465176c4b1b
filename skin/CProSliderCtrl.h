#pragma once

#include <QColor>
#include <QSlider>

#include <cstdint>

namespace mervo {

struct SliderColours;

// A slider whose background, channel and thumb are drawn in the skin's colours, shaded
// lighter towards the middle. Besides its own position it can mark a second one (the playing
// position while the user drags the thumb) inside the channel.
class CProSliderCtrl final : public QSlider {
  Q_OBJECT

 public:
  // The colours are taken from the skin now; the skin must be loaded before any page is made.
  CProSliderCtrl(const SliderColours& colours, int id, QWidget* parent = nullptr,
                 Qt::Orientation orientation = Qt::Horizontal);

  // The mark is measured against the maximum alone, the range of the playing positions
  // always starting at 0.
  void SetProgressRange(int16_t minimum, int16_t maximum);
  // Stores the position of the mark, redraws and returns the position it replaces.
  int32_t SetProgress(int32_t position);

  QColor ThumbColour() const { return thumb_; }
  QColor BackgroundColour() const { return background_; }
  // The channel inside its sunken edge, and the progress mark drawn in it.
  QRect ChannelRect() const;
  QRect ProgressMarkRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  QRect ThumbRect() const;

  QColor background_;
  QColor progress_;
  int32_t progressMaximum_ = 0;
  int32_t progressPosition_ = 0;
  QColor thumbOver_;
  QColor thumbOut_;
  QColor thumbPressed_;
  QColor thumb_;
  bool blink_ = false;
};

}  // namespace mervo
