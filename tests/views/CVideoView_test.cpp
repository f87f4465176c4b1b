#include "views/CVideoView.h"

#include "support/EventLoop.h"
#include "support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPainter>

#include <thread>
#include <vector>

namespace mervo {
namespace {

// A parent that paints itself green and counts the keys it is handed.
class Owner final : public QWidget {
 public:
  int keys = 0;

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::green); }
  void keyPressEvent(QKeyEvent*) override { ++keys; }
};

// A BGRx picture: left half red, right half blue, rows padded beyond the width.
struct Picture {
  Picture(int width, int height) : width(width), height(height), stride(width * 4 + 16) {
    bytes.resize(static_cast<size_t>(stride * height));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        uint8_t* pixel = &bytes[static_cast<size_t>(y * stride + x * 4)];
        const bool left = x < width / 2;
        pixel[0] = left ? 0 : 255;  // B
        pixel[1] = 0;               // G
        pixel[2] = left ? 255 : 0;  // R
        pixel[3] = 255;
      }
  }
  VideoFrame Frame() const { return {width, height, stride, bytes.data()}; }
  int width, height, stride;
  std::vector<uint8_t> bytes;
};

TEST(CVideoView, DrawsPicturesFromAnotherThreadFittedOnBlackAndNothingBeforeTheFirst) {
  QApplication& app = test::QtTestApp();
  (void)app;
  Owner owner;
  owner.resize(200, 100);
  auto* view = new CVideoView(&owner);
  view->setGeometry(owner.rect());
  owner.show();
  view->show();
  // Before a picture the owner shows through.
  EXPECT_EQ(owner.grab().toImage().pixel(100, 50), QColor(Qt::green).rgb());

  const Picture picture(100, 100);
  std::thread stream([&] {
    for (int i = 0; i < 3; ++i) view->PresentFrame(picture.Frame());
  });
  stream.join();
  EXPECT_EQ(view->FramesPresented(), 3);
  ASSERT_TRUE(test::PumpUntil([&] { return view->FramesDrawn() > 0; }, 2000));
  // Pictures that came faster than the view drew are dropped, not queued.
  test::PumpUntil([] { return false; }, 100);
  EXPECT_EQ(view->FramesDrawn(), 1);

  // A square picture in a 2:1 view: black bars left and right, red then blue in the middle.
  const QImage shown = owner.grab().toImage();
  EXPECT_EQ(shown.pixel(10, 50), QColor(Qt::black).rgb());
  EXPECT_EQ(shown.pixel(190, 50), QColor(Qt::black).rgb());
  EXPECT_EQ(shown.pixel(70, 50), QColor(Qt::red).rgb());
  EXPECT_EQ(shown.pixel(130, 50), QColor(Qt::blue).rgb());
  EXPECT_EQ(view->CurrentFrame().size(), QSize(100, 100));
}

TEST(CVideoView, KeysGoToTheDrainAlsoFullScreenAndTheViewComesBackToItsPlace) {
  QApplication& app = test::QtTestApp();
  (void)app;
  Owner owner;
  owner.resize(200, 100);
  auto* view = new CVideoView(&owner);
  view->setGeometry(10, 10, 50, 40);
  view->SetMessageDrain(&owner);
  owner.show();

  EXPECT_TRUE(view->SetFullScreen(true));
  EXPECT_FALSE(view->SetFullScreen(true));
  EXPECT_TRUE(view->isWindow());
  EXPECT_EQ(view->geometry(), owner.screen()->geometry());
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &key);
  EXPECT_EQ(owner.keys, 1);
  EXPECT_TRUE(view->SetFullScreen(false));
  EXPECT_FALSE(view->IsFullScreen());
  EXPECT_EQ(view->parentWidget(), &owner);
  EXPECT_EQ(view->geometry(), QRect(10, 10, 50, 40));
}

}  // namespace
}  // namespace mervo
