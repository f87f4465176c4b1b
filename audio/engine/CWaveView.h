#pragma once

#include <QPen>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace mervo {

// What an engine's view writes on its halves and how far the labels sit from the edges.
struct WaveViewLabels {
  QString upper;          // "L" for the professional engine, "左" for the simple one
  QString lower;          // "R" / "右"
  int verticalInsetPx;    // 4 / 8
};

// The small oscilloscope of a recording page: the upper half shows the left channel of the
// latest block, the lower half the right channel, over a black background with a centre line,
// two quarter lines and a frame. There is no history: each block replaces the picture.
//
// Engine-thread (GUI thread) only. The engine creates it (see CWaveEngine) and calls ShowBlock
// once per captured or queued buffer; the view copies what it draws, so the engine's display
// buffers are free again as soon as the call returns.
class CWaveView : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kBackground = qRgb(0, 0, 0);
  static constexpr QRgb kWaveColour = qRgb(0, 255, 0);
  static constexpr QRgb kCentreColour = qRgb(102, 204, 0);
  static constexpr QRgb kQuarterColour = qRgb(0, 255, 255);
  static constexpr QRgb kFrameColour = qRgb(102, 204, 0);
  static constexpr QRgb kLabelColour = qRgb(128, 204, 0);
  static constexpr int kQuarterLineStartX = 18;

  CWaveView(WaveViewLabels labels, QWidget* parent);

  // Gives the waveform and centre-line pens; without them those lines use the painter's own
  // pen (the engines make them only when placed on a page at a rectangle).
  void MakePens();

  // Shows one block of 16-bit values, `bytesPerChannel` bytes in each display buffer, in the
  // halves asked for (the other half shows background and grid), and redraws at once.
  void ShowBlock(const uint8_t* left, const uint8_t* right, size_t bytesPerChannel,
                 bool drawUpper, bool drawLower);
  // Background and grid only, for a stop.
  void ShowGrid();
  // Drops the lower half's waveform and redraws that half inset by 4 pixels (device change).
  void ClearLowerHalf();

  // Draws the current picture on any surface of the view's size (the tests and the benchmark
  // draw into images).
  void Draw(QPainter& painter) const;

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

  WaveViewLabels labels_;
  std::optional<QPen> wavePen_;
  std::optional<QPen> centrePen_;
  std::vector<int16_t> left_;
  std::vector<int16_t> right_;
  mutable std::vector<QPoint> points_;  // reused by every drawing
  bool upperShown_ = false;
  bool lowerShown_ = false;
};

}  // namespace mervo
