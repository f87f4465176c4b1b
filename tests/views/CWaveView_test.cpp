/*
 * Draws a CWaveView into an offscreen 200x100 image and checks its pixels. It covers how samples
 * map to rows in each half, where full-scale blocks are drawn, which halves are shown, the grid
 * colours, the labels, and the clip mark that lasts until ShowGrid. SetUp makes the view and its
 * pens. Picture paints a fresh white image on each call, so what is seen comes only from the
 * view's last ShowBlock or ShowGrid.
 */
#include "support/EngineTestSupport.h"
#include "views/CWaveView.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <memory>
#include <vector>

namespace mervo {
namespace {

class CWaveViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::EnsureWidgetsApplication();
    view_ = std::make_unique<CWaveView>(WaveViewLabels{"L", "R", 4}, nullptr);
    view_->resize(200, 100);
    // Pens are made once here, before any Picture call draws with them.
    view_->MakePens();
  }
  QImage Picture() const {
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    view_->Draw(painter);
    return image;
  }
  // Counts only exact wave-colour pixels in x 30 to 189, clear of the labels at the left and the
  // frame at the edges.
  static int GreenInRow(const QImage& image, int y) {
    int n = 0;
    for (int x = 30; x < 190; ++x) n += image.pixel(x, y) == CWaveView::kWaveColour;
    return n;
  }
  // Little-endian 16-bit values: -32768 becomes the bytes 0x00, 0x80, and count values take 2 *
  // count bytes.
  static std::vector<uint8_t> Constant(int16_t v, size_t count) {
    std::vector<uint8_t> bytes(count * 2);
    for (size_t i = 0; i < count; ++i) {
      bytes[2 * i] = static_cast<uint8_t>(v & 0xFF);
      bytes[2 * i + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    }
    return bytes;
  }
  std::unique_ptr<CWaveView> view_;
};

TEST_F(CWaveViewTest, SampleYSpansEachHalf) {
  // Upper half of a 100-pixel view: 0 … 49; lower: 51 … 100.
  struct Case {
    int top, bottom;
    int16_t value;
    int y;
  };
  // Per the table, the lowest value maps to a half's top row and the highest to one row above the
  // bottom of the upper half (48) or to the bottom of the lower half (99); 0 lands at 24 in the
  // upper half.
  for (const Case& c :
       {Case{0, 49, 32767, 48}, Case{0, 49, -32768, 0}, Case{0, 49, 0, 24},
        Case{51, 100, 32767, 99}, Case{51, 100, -32768, 51}, Case{51, 100, -1000, 75}})
    EXPECT_EQ(CWaveView::SampleY(c.top, c.bottom, c.value), c.y) << c.value;
}

TEST_F(CWaveViewTest, FullScaleReachesTheHalvesEdgesAndOnlyAskedHalvesAreDrawn) {
  const auto high = Constant(32767, 512);
  const auto low = Constant(-32768, 512);
  // The length is in bytes, 1024 for 512 values; the last two flags choose the upper and lower
  // halves.
  view_->ShowBlock(high.data(), low.data(), high.size(), true, true);
  QImage image = Picture();
  EXPECT_GT(GreenInRow(image, 48), 150);  // upper half, bottom edge
  EXPECT_GT(GreenInRow(image, 51), 150);  // lower half, top edge
  view_->ShowBlock(high.data(), low.data(), high.size(), true, false);
  image = Picture();
  EXPECT_GT(GreenInRow(image, 48), 150);
  EXPECT_EQ(GreenInRow(image, 51), 0);
  // ShowGrid clears the waveform and leaves only the grid.
  view_->ShowGrid();
  image = Picture();
  EXPECT_EQ(GreenInRow(image, 48), 0);
  // Grid: background, the centre line, the quarter lines from x = 18, the frame.
  EXPECT_EQ(image.pixel(100, 10), CWaveView::kBackground);
  EXPECT_EQ(image.pixel(100, 50), CWaveView::kCentreColour);
  EXPECT_EQ(image.pixel(100, 25), CWaveView::kQuarterColour);
  EXPECT_EQ(image.pixel(10, 25), CWaveView::kBackground);
  EXPECT_EQ(image.pixel(100, 75), CWaveView::kQuarterColour);
  EXPECT_EQ(image.pixel(0, 10), CWaveView::kFrameColour);
  EXPECT_EQ(image.pixel(199, 90), CWaveView::kFrameColour);
}

TEST_F(CWaveViewTest, LabelsAreDrawnInTheirHalvesAndOneValueDrawsNoLine) {
  const auto one = Constant(20000, 1);
  // Two bytes are a single value, which is too few to draw a line, so its row stays free of green.
  view_->ShowBlock(one.data(), one.data(), 2, true, true);
  const QImage image = Picture();
  int upperLabel = 0;
  int lowerLabel = 0;
  // Labels sit in x 2 to 17, left of the quarter lines that begin at x 18, and are found by colour
  // thresholds rather than one exact colour.
  for (int y = 0; y < 100; ++y)
    for (int x = 2; x < 18; ++x)
      if (image.pixel(x, y) != CWaveView::kBackground && qGreen(image.pixel(x, y)) > 100 &&
          qRed(image.pixel(x, y)) > 60)
        (y < 50 ? upperLabel : lowerLabel)++;
  EXPECT_GT(upperLabel, 0);
  EXPECT_GT(lowerLabel, 0);
  EXPECT_EQ(GreenInRow(image, CWaveView::SampleY(0, 49, 20000)), 0);
}

TEST_F(CWaveViewTest, AFullScaleValueMarksItsHalfRedUntilTheStop) {
  // The mark is a kClipMarkPx square 3 pixels in from the top-right corner of each half; the lower
  // half begins at row 51.
  const QPoint upperMark(200 - 3 - CWaveView::kClipMarkPx / 2, 3 + CWaveView::kClipMarkPx / 2);
  const QPoint lowerMark(upperMark.x(), 51 + 3 + CWaveView::kClipMarkPx / 2);
  const auto loud = Constant(32000, 256);
  auto clipped = Constant(32000, 256);
  // Bytes 200 and 201 are value 100, set to 0x8000, which is -32768.
  clipped[200] = 0x00;  // one value of -32768 among loud ones
  clipped[201] = 0x80;
  view_->ShowBlock(loud.data(), loud.data(), loud.size(), true, true);
  // 32000 is loud but short of full scale, so it sets no mark.
  EXPECT_FALSE(view_->Clipped(true));
  EXPECT_NE(Picture().pixel(upperMark), CWaveView::kClipColour);

  view_->ShowBlock(loud.data(), clipped.data(), loud.size(), true, true);
  EXPECT_FALSE(view_->Clipped(true));
  // Clipped(true) reports the upper half and Clipped(false) the lower, where the -32768 was sent.
  EXPECT_TRUE(view_->Clipped(false));
  // The mark stays while later blocks are clean, in the clipped half only.
  view_->ShowBlock(loud.data(), loud.data(), loud.size(), true, true);
  QImage image = Picture();
  EXPECT_EQ(image.pixel(lowerMark), CWaveView::kClipColour);
  EXPECT_NE(image.pixel(upperMark), CWaveView::kClipColour);
  // A half that is not drawn does not judge its values.
  view_->ShowBlock(clipped.data(), loud.data(), loud.size(), false, true);
  EXPECT_FALSE(view_->Clipped(true));

  // ShowGrid clears the lower half's mark as well.
  view_->ShowGrid();
  EXPECT_FALSE(view_->Clipped(false));
  EXPECT_NE(Picture().pixel(lowerMark), CWaveView::kClipColour);
}

}  // namespace
}  // namespace mervo
