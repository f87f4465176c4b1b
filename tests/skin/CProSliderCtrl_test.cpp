/*
 * Tests the shading helpers behind CProSliderCtrl and the slider itself: its progress mark, keys,
 * thumb colours and blinking on timer ticks. The fixture builds a 240 x 30 slider over 0 to 100 at
 * 50, with a distinct colour for each thumb state and for the progress, so a colour read back
 * shows which state drew it. Thumb() asks the widget's style for the handle rectangle from the
 * slider's current values.
 */
#include "skin/CProSliderCtrl.h"

#include "skin/SkinTable.h"
#include "skin/SliderShading.h"
#include "support/QtTestApp.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

namespace mervo {
namespace {

SliderColours Colours() {
  SliderColours colours;
  colours.background = {10, 20, 30};
  colours.thumbOver = {200, 0, 0};
  colours.thumbOut = {0, 200, 0};
  colours.thumbPressed = {0, 0, 200};
  colours.progress = {250, 120, 40};
  return colours;
}

// 0x1F0 gives 0xF0, its low byte. With no first step, 240 becomes 250, 245 becomes 255 and 250
// stays 250; with a step it is added, so 100 + 5 gives 105 and 250 + 20 is held at 255.
TEST(SliderShading, ComponentsAndLevels) {
  EXPECT_EQ(SkinColourComponent(-1), 255);  // a missing key acts as 255
  EXPECT_EQ(SkinColourComponent(0x1F0), 0xF0);
  struct Case {
    int component;
    std::optional<int> firstStep;
    int lighter;
  } cases[] = {{240, std::nullopt, 250}, {245, std::nullopt, 255}, {250, std::nullopt, 250},
               {100, 5, 105},            {250, 20, 255},           {30, 20, 50}};
  for (const Case& c : cases)
    EXPECT_EQ(LightenComponent(c.component, c.firstStep), c.lighter) << c.component;
}

// The mark starts at 9 and adds width times position over range: 200 wide at 500 of 1000 ends at 9
// + 100 = 109, and 30000 wide at 32767 of 32767 ends at 30009.
TEST(SliderShading, ProgressMarkEnd) {
  EXPECT_EQ(ProgressMarkEnd(200, 500, 1000), 109);
  EXPECT_EQ(ProgressMarkEnd(200, 0, 1000), 9);
  EXPECT_EQ(ProgressMarkEnd(200, 1000, 1000), 209);
  EXPECT_EQ(ProgressMarkEnd(200, 500, 0), 9);  // no range: a sliver at the start
  EXPECT_EQ(ProgressMarkEnd(30000, 32767, 32767), 30009);
}

class SliderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    slider_.setRange(0, 100);
    slider_.setValue(50);
    slider_.resize(240, 30);
    slider_.show();
  }
  void Key(int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&slider_, &press);
  }
  void MoveTo(QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, slider_.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&slider_, &move);
  }
  QRect Thumb() {
    QStyleOptionSlider option;
    option.initFrom(&slider_);
    option.orientation = slider_.orientation();
    option.minimum = slider_.minimum();
    option.maximum = slider_.maximum();
    option.sliderPosition = slider_.sliderPosition();
    option.sliderValue = slider_.value();
    return slider_.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle,
                                           &slider_);
  }

  QApplication& app_ = test::QtTestApp();  // before any widget member
  CProSliderCtrl slider_{Colours(), 1152};
};

// SetProgress returns the value it replaces, starting from 0. At 500 of 0 to 1000 the mark runs
// from x 9 across half the channel width, one pixel beyond the channel above and below.
TEST_F(SliderTest, ProgressMarkFollowsSetProgressAndReturnsThePrevious) {
  slider_.SetProgressRange(0, 1000);
  EXPECT_EQ(slider_.SetProgress(500), 0);
  EXPECT_EQ(slider_.SetProgress(250), 500);
  slider_.SetProgress(500);
  const QRect channel = slider_.ChannelRect();
  const QRect mark = slider_.ProgressMarkRect();
  EXPECT_EQ(mark.left(), 9);
  EXPECT_EQ(mark.right() + 1, 9 + channel.width() / 2);
  EXPECT_EQ(mark.top(), channel.top() - 1);
  EXPECT_EQ(mark.bottom(), channel.bottom() + 1);
  // The mark is drawn in (lightened) progress colour.
  const QColor drawn = slider_.grab().toImage().pixelColor(mark.left() + 20, mark.center().y());
  EXPECT_GE(drawn.red(), 250);
  EXPECT_GT(drawn.green(), 120);
}

// Enter, Escape, Up and Down leave the value at 50; Right and Left step it by one.
TEST_F(SliderTest, EnterEscapeUpAndDownAreSwallowedLeftAndRightMove) {
  for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Up, Qt::Key_Down}) {
    Key(key);
    EXPECT_EQ(slider_.value(), 50) << key;
  }
  Key(Qt::Key_Right);
  EXPECT_EQ(slider_.value(), 51);
  Key(Qt::Key_Left);
  Key(Qt::Key_Left);
  EXPECT_EQ(slider_.value(), 49);
}

// The thumb uses thumbOut until the mouse is over it, thumbOver while it is, and thumbPressed
// while down; the pressed colour is read after grab(), which paints the slider.
TEST_F(SliderTest, ThumbTakesTheOverOutAndPressedColours) {
  EXPECT_EQ(slider_.ThumbColour(), QColor(0, 200, 0));
  MoveTo(Thumb().center());
  EXPECT_EQ(slider_.ThumbColour(), QColor(200, 0, 0));
  MoveTo(QPoint(2, 15));
  EXPECT_EQ(slider_.ThumbColour(), QColor(0, 200, 0));

  slider_.setSliderDown(true);
  slider_.grab();
  EXPECT_EQ(slider_.ThumbColour(), QColor(0, 0, 200));
}

// Each tick toggles thumb and background together between grey (120, 120, 120) and the progress
// colour (250, 120, 40); the first tick after the press gives the grey.
TEST_F(SliderTest, TimerTicksBlinkBetweenTheProgressColourAndItsGrey) {
  // The slider's own repeat timer runs while the mouse holds the channel.
  const QPoint channel(slider_.width() - 5, 15);
  QMouseEvent press(QEvent::MouseButtonPress, channel, slider_.mapToGlobal(channel),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&slider_, &press);
  // A timer event with id 0 is sent straight to the slider as a tick.
  QTimerEvent tick(0);
  QApplication::sendEvent(&slider_, &tick);
  EXPECT_EQ(slider_.ThumbColour(), QColor(120, 120, 120));
  EXPECT_EQ(slider_.BackgroundColour(), QColor(120, 120, 120));
  QApplication::sendEvent(&slider_, &tick);
  EXPECT_EQ(slider_.ThumbColour(), QColor(250, 120, 40));
  EXPECT_EQ(slider_.BackgroundColour(), QColor(250, 120, 40));
}

}  // namespace
}  // namespace mervo
