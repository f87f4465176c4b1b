#include "skin/CSkinnedWindow.h"
#include "skin/CTransparentLabel.h"
#include "skin/DragArea.h"
#include "skin/SkinTable.h"
#include "skin/WindowRegion.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace mervo {
namespace {

constexpr QRgb kRed = 0xFFFF0000u;
constexpr QRgb kGreen = 0xFF00FF00u;

QImage Pixels(std::initializer_list<std::initializer_list<QRgb>> rows) {
  QImage image(static_cast<int>(rows.begin()->size()), static_cast<int>(rows.size()),
               QImage::Format_RGB32);
  int y = 0;
  for (const auto& row : rows) {
    int x = 0;
    for (QRgb pixel : row) image.setPixel(x++, y, pixel);
    ++y;
  }
  return image;
}

bool SameRegion(const QRegion& a, const QRegion& b) { return (a ^ b).isEmpty(); }

TEST(WindowRegion, CutsKeyColouredPixelsRowByRow) {
  // Row 0: blue, red, red, blue; row 1 all red.
  const QImage bitmap = Pixels({{kKeyColour, kRed, kRed, kKeyColour}, {kRed, kRed, kRed, kRed}});
  QRegion expected(QRect(QPoint(1, 0), QPoint(2, 0)));
  expected += QRect(0, 1, 4, 1);
  EXPECT_TRUE(SameRegion(RegionFromBitmap(bitmap), expected));

  // A row entirely in the key colour adds nothing; runs split by the key colour stay apart.
  const QImage split = Pixels({{kKeyColour, kKeyColour, kKeyColour},
                               {kRed, kKeyColour, kGreen}});
  QRegion twoRuns(0, 1, 1, 1);
  twoRuns += QRect(2, 1, 1, 1);
  EXPECT_TRUE(SameRegion(RegionFromBitmap(split), twoRuns));

  // No key colour at all: the bitmap's rectangle.
  EXPECT_TRUE(SameRegion(RegionFromBitmap(Pixels({{kRed, kGreen}, {kGreen, kRed}})),
                         QRegion(0, 0, 2, 2)));
}

TEST(SkinnedWindow, StretchesItsBackgroundButKeepsTheBitmapOutline) {
  test::QtTestApp();
  test::TempDir dir;
  // 4 x 2: a blue corner at the top left, red elsewhere.
  Pixels({{kKeyColour, kRed, kRed, kRed}, {kRed, kRed, kRed, kRed}})
      .save(QString::fromStdString(dir.File("bk.bmp")), "BMP");

  CSkinnedWindow window(nullptr, 181, dir.File("bk.bmp"));
  window.MoveTo(SkinRect{0, 0, 40, 20});
  QRegion outline(1, 0, 3, 1);
  outline += QRect(0, 1, 4, 1);
  EXPECT_TRUE(SameRegion(window.mask(), outline));

  // Painted ten times larger: the pixel at (2, 0) shows the stretched blue corner, while the
  // outline still ends at the bitmap's size, so nothing shows at (35, 15).
  QImage painted(40, 20, QImage::Format_RGB32);
  painted.fill(Qt::black);
  window.render(&painted);
  EXPECT_EQ(painted.pixel(2, 0), kKeyColour);
  EXPECT_EQ(painted.pixel(35, 15), 0xFF000000u);
}

TEST(SkinnedWindow, WithoutBackgroundStaysAPlainRectangle) {
  test::QtTestApp();
  CSkinnedWindow window(nullptr, 181, "/nonexistent/bk.bmp");
  EXPECT_TRUE(window.Background().isNull());
  EXPECT_TRUE(window.mask().isEmpty());  // no outline cut: the whole window shows
}

TEST(DragArea, MovesOnlyWithTheLeftButtonAloneInsideTheArea) {
  DragArea drag;
  // srMoveMain "0,0,806,40" is left, top, right, bottom.
  drag.SetArea(DragAreaFromSkin(SkinRect{10, 0, 806, 40}));
  EXPECT_FALSE(drag.Press({5, 5}));    // left of the area
  EXPECT_FALSE(drag.Press({806, 5}));  // right edge lies outside
  EXPECT_FALSE(drag.Move({20, 10}, Qt::LeftButton, Qt::NoModifier).has_value());

  ASSERT_TRUE(drag.Press({100, 10}));
  struct Case {
    QPoint point;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
    std::optional<QPoint> offset;
  } cases[] = {
      {{130, 15}, Qt::LeftButton, Qt::NoModifier, QPoint(30, 5)},
      {{130, 15}, Qt::RightButton, Qt::NoModifier, std::nullopt},
      {{130, 15}, Qt::LeftButton | Qt::RightButton, Qt::NoModifier, std::nullopt},
      {{130, 15}, Qt::LeftButton, Qt::ShiftModifier, std::nullopt},
      {{130, 45}, Qt::LeftButton, Qt::NoModifier, std::nullopt},  // below the area
  };
  for (const Case& c : cases)
    EXPECT_EQ(drag.Move(c.point, c.buttons, c.modifiers), c.offset) << c.point.y();

  drag.Release();
  EXPECT_FALSE(drag.Dragging());
  EXPECT_FALSE(drag.Move({130, 15}, Qt::LeftButton, Qt::NoModifier).has_value());
}

TEST(CTransparentLabel, SecondTextLeavesNoTraceOfTheFirst) {
  test::QtTestApp();
  QWidget parent;
  parent.resize(300, 40);
  parent.setAutoFillBackground(true);
  CTransparentLabel label(&parent);
  label.setGeometry(0, 0, 300, 40);
  parent.show();
  label.SetText("a much longer first help text ........");
  label.SetText("short");
  EXPECT_TRUE(label.isVisible());
  const QImage twice = parent.grab().toImage();

  QWidget fresh;
  fresh.resize(300, 40);
  fresh.setAutoFillBackground(true);
  CTransparentLabel once(&fresh);
  once.setGeometry(0, 0, 300, 40);
  once.SetText("short");
  fresh.show();
  EXPECT_EQ(twice, fresh.grab().toImage());
  EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(Qt::white));
}

}  // namespace
}  // namespace mervo
