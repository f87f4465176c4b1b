/*
 * Tests CSkinButton's images, hover, press, disabled and selected looks by grabbing the button and
 * reading its pixels. The fixture puts a 20 x 20 button on a dark grey 60 x 60 parent and writes
 * three 10 x 10 solid bitmaps for normal, hover and pressed, so pixel (5, 5) shows which image is
 * drawn and pixel (15, 0) whether a frame is drawn or the parent shows through. Send delivers
 * mouse events at (15, 15), inside the button but outside its image.
 */
#include "skin/CSkinButton.h"

#include "support/QtTestApp.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QMouseEvent>
#include <QtCore/qtestsupport_core.h>

namespace mervo {
namespace {

const QColor kParentColour(0x30, 0x30, 0x30);
const QColor kNormalColour(Qt::red);
const QColor kHoverColour(Qt::green);
const QColor kPressedColour(Qt::yellow);

// A 20 x 20 button with 10 x 10 images on a dark grey parent, so that the image, the frame
// and the parent's background each show in their own pixels.
class SkinButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent_.setGeometry(200, 200, 60, 60);
    QPalette colours = parent_.palette();
    colours.setColor(QPalette::Window, kParentColour);
    parent_.setPalette(colours);
    parent_.setAutoFillBackground(true);
    // Created with no images and an empty caption.
    button_ = new CSkinButton(&parent_, 1005, QString());
    normal_ = test::WriteSolidBitmap(dir_.File("n.bmp"), {10, 10}, kNormalColour);
    hover_ = test::WriteSolidBitmap(dir_.File("h.bmp"), {10, 10}, kHoverColour);
    pressed_ = test::WriteSolidBitmap(dir_.File("d.bmp"), {10, 10}, kPressedColour);
    button_->setGeometry(10, 10, 20, 20);
    parent_.show();
  }

  QImage Drawn() { return button_->grab().toImage(); }
  QColor ImagePixel() { return Drawn().pixelColor(5, 5); }
  QColor FramePixel() { return Drawn().pixelColor(15, 0); }  // top edge, right of the image

  void Send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
    const QPointF at(15, 15);
    QMouseEvent event(type, at, button_->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(button_, &event);
  }
  void MoveOver(Qt::MouseButtons held = Qt::NoButton) {
    Send(QEvent::MouseMove, Qt::NoButton, held);
  }

  QApplication& app_ = test::QtTestApp();  // before any widget member
  test::TempDir dir_;
  QWidget parent_;
  // Owned by parent_, which deletes it.
  CSkinButton* button_ = nullptr;
  std::string normal_, hover_, pressed_;
};

// SetImages returns false when any image fails to load and then changes nothing; FitToImage sizes
// the button to its image and keeps its position.
TEST_F(SkinButtonTest, ImagesReplaceTheCaptionOnlyWhenAllLoad) {
  EXPECT_FALSE(button_->SetImages(normal_, dir_.File("missing.bmp"), pressed_));
  EXPECT_EQ(ImagePixel(), kParentColour);  // still no images
  ASSERT_TRUE(button_->SetImages(normal_, hover_, pressed_));
  button_->FitToImage();
  EXPECT_EQ(button_->size(), QSize(10, 10));
  EXPECT_EQ(button_->pos(), QPoint(10, 10));
  EXPECT_EQ(ImagePixel(), kNormalColour);
  // A later failure keeps the images the button has.
  EXPECT_FALSE(button_->SetImages(dir_.File("missing.bmp"), hover_, pressed_));
  EXPECT_EQ(ImagePixel(), kNormalColour);
}

// Hover starts on a mouse move; once the cursor is moved away, the button returns to normal within
// a second with no event sent by the test.
TEST_F(SkinButtonTest, HoverStartsAtOnceAndEndsSoonAfterTheCursorLeaves) {
  ASSERT_TRUE(button_->SetImages(normal_, hover_, pressed_));
  QCursor::setPos(button_->mapToGlobal(QPoint(15, 15)));
  MoveOver();
  EXPECT_EQ(button_->CurrentState(), CSkinButton::State::kHover);
  EXPECT_EQ(ImagePixel(), kHoverColour);
  EXPECT_NE(FramePixel(), kParentColour);  // raised frame
  // Several kLeaveCheckMs periods pass with the cursor still placed over the button.
  QTest::qWait(5 * CSkinButton::kLeaveCheckMs);
  EXPECT_EQ(button_->CurrentState(), CSkinButton::State::kHover);  // cursor still over it

  // No further mouse move reaches the button once the cursor is gone.
  QCursor::setPos(QPoint(0, 0));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return button_->CurrentState() == CSkinButton::State::kNormal; }, 1000));
  EXPECT_EQ(ImagePixel(), kNormalColour);
  EXPECT_EQ(FramePixel(), kParentColour);  // the normal state has no frame
}

// A move with the left button held leaves the button in its normal state.
TEST_F(SkinButtonTest, MovingWithTheLeftButtonHeldDoesNotHover) {
  ASSERT_TRUE(button_->SetImages(normal_, hover_, pressed_));
  MoveOver(Qt::LeftButton);
  EXPECT_EQ(button_->CurrentState(), CSkinButton::State::kNormal);
  EXPECT_EQ(ImagePixel(), kNormalColour);
}

// Releasing clicks once and leaves the released state, drawn with the hover image; with an empty
// pressed path a press falls back to the hover image.
TEST_F(SkinButtonTest, PressShowsThePressedImageOrElseTheHoverImage) {
  ASSERT_TRUE(button_->SetImages(normal_, hover_, pressed_));
  int clicks = 0;
  QObject::connect(button_, &CSkinButton::clicked, [&] { ++clicks; });
  Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(ImagePixel(), kPressedColour);
  Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(button_->CurrentState(), CSkinButton::State::kReleased);
  EXPECT_EQ(ImagePixel(), kHoverColour);  // released looks like hover until the cursor leaves

  // An empty pressed path is accepted: SetImages still returns true.
  ASSERT_TRUE(button_->SetImages(normal_, hover_, ""));
  Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(ImagePixel(), kHoverColour);
}

// Disabling after a hover shows the pressed image with no frame, and a later move leaves the state
// normal.
TEST_F(SkinButtonTest, DisabledShowsThePressedImageWithoutFrameAndIgnoresTheMouse) {
  ASSERT_TRUE(button_->SetImages(normal_, hover_, pressed_));
  MoveOver();
  button_->setEnabled(false);
  EXPECT_EQ(ImagePixel(), kPressedColour);
  EXPECT_EQ(FramePixel(), kParentColour);
  MoveOver();
  EXPECT_EQ(button_->CurrentState(), CSkinButton::State::kNormal);
}


// Selection overrides the mouse looks: hover and ClearHover both leave the pressed image, and
// deselecting returns to the normal image.
TEST_F(SkinButtonTest, SelectedKeepsThePressedImageWhateverTheMouseDoes) {
  ASSERT_TRUE(button_->SetImages(normal_, hover_, pressed_));
  button_->SetSelected(true);
  EXPECT_EQ(ImagePixel(), kPressedColour);
  QCursor::setPos(button_->mapToGlobal(QPoint(15, 15)));
  MoveOver();
  EXPECT_EQ(ImagePixel(), kPressedColour);
  button_->ClearHover();
  EXPECT_EQ(ImagePixel(), kPressedColour);
  button_->SetSelected(false);
  EXPECT_EQ(ImagePixel(), kNormalColour);
}

// The ways the cursor can leave without a mouse move reaching the button.
TEST_F(SkinButtonTest, StaleHoverIsClearedOnLeaveHideAndAPressEndingOutside) {
  ASSERT_TRUE(button_->SetImages(normal_, hover_, pressed_));
  QCursor::setPos(button_->mapToGlobal(QPoint(15, 15)));
  const auto hovered = [&] {
    MoveOver();
    return button_->CurrentState() == CSkinButton::State::kHover;
  };
  ASSERT_TRUE(hovered());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(button_, &leave);
  EXPECT_EQ(button_->CurrentState(), CSkinButton::State::kNormal);
  EXPECT_EQ(ImagePixel(), kNormalColour);

  ASSERT_TRUE(hovered());
  button_->hide();
  EXPECT_EQ(button_->CurrentState(), CSkinButton::State::kNormal);
  button_->show();

  ASSERT_TRUE(hovered());
  Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
  // Outside the button's 20 x 20 area.
  const QPointF outside(80, 80);
  QMouseEvent release(QEvent::MouseButtonRelease, outside, button_->mapToGlobal(outside),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(button_, &release);
  EXPECT_EQ(button_->CurrentState(), CSkinButton::State::kNormal);
  EXPECT_EQ(ImagePixel(), kNormalColour);
}

}  // namespace
}  // namespace mervo
