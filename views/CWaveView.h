#pragma once

#include "audio/engine/WaveDisplay.h"

#include <QPen>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace mervo {

// The small oscilloscope of a recording page: the upper half shows the left channel of the
// latest block, the lower half the right channel, over a black background with a centre line,
// two quarter lines and a frame. There is no history: each block replaces the picture.
//
// Engine-thread (GUI thread) only. The page places it at its skin rectangle (Place) and hands
// it to its engine as the engine's display; the engine calls ShowBlock once per captured or
// queued buffer, and the view copies what it draws.
class CWaveView final : public QWidget, public WaveDisplay {
  Q_OBJECT

 public:
  static constexpr QRgb kBackground = qRgb(0, 0, 0);
  static constexpr QRgb kWaveColour = qRgb(0, 255, 0);
  static constexpr QRgb kCentreColour = qRgb(102, 204, 0);
  static constexpr QRgb kQuarterColour = qRgb(0, 255, 255);
  static constexpr QRgb kFrameColour = qRgb(102, 204, 0);
  static constexpr QRgb kLabelColour = qRgb(128, 204, 0);
  static constexpr QRgb kClipColour = qRgb(255, 0, 0);
  static constexpr int kQuarterLineStartX = 18;
  static constexpr int kClipMarkPx = 8;

  CWaveView(const WaveViewLabels& labels, QWidget* parent);

  // A view on `parent` at `rect`, with its pens, shown: how a page places its engine's view.
  static CWaveView* Place(const WaveViewLabels& labels, QWidget* parent, const QRect& rect);

  // Gives the waveform and centre-line pens; without them those lines use the painter's own
  // pen (the engines make them only when placed on a page at a rectangle).
  void MakePens();

  // Shows one block of 16-bit values, `bytesPerChannel` bytes in each display buffer, in the
  // halves asked for (the other half shows background and grid), and redraws at once.
  void ShowBlock(const uint8_t* left, const uint8_t* right, size_t bytesPerChannel, bool drawUpper,
                 bool drawLower) override;
  // Background and grid only, for a stop; the clipping marks go with it.
  void ShowGrid() override;
  // Drops the lower half's waveform and redraws that half inset by 4 pixels (device change).
  void ClearLowerHalf() override;

  // Draws the current picture on any surface of the view's size (the tests and the benchmark
  // draw into images).
  void Draw(QPainter& painter) const;

  // Whether a block shown in the upper (left) or lower (right) half since the last stop reached
  // full scale: the half then carries a red mark at its right end, so a singer sees that the
  // take clipped even after the loud moment has scrolled by.
  bool Clipped(bool upper) const { return upper ? upperClipped_ : lowerClipped_; }

  // The y of a value in a half from `top` to `bottom`: positive values go downward.
  static int SampleY(int top, int bottom, int16_t value);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Half {
    int top;
    int bottom;
  };
  Half UpperHalf() const;
  Half LowerHalf() const;
  void DrawGrid(QPainter& painter) const;
  void DrawHalf(QPainter& painter, const Half& half, const std::vector<int16_t>& values) const;
  void DrawClipMark(QPainter& painter, const Half& half) const;

  QString upperLabel_;
  QString lowerLabel_;
  int labelInsetPx_;
  std::optional<QPen> wavePen_;
  std::optional<QPen> centrePen_;
  std::vector<int16_t> left_;
  std::vector<int16_t> right_;
  mutable std::vector<QPoint> points_;  // reused by every drawing
  bool upperShown_ = false;
  bool lowerShown_ = false;
  bool upperClipped_ = false;
  bool lowerClipped_ = false;
};

}  // namespace mervo
