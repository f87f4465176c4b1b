/*
 * Tests MakeSkinLook, which turns the skin's slider colours into a palette and a style sheet. The
 * background colour becomes the window colour, thumbOut becomes the highlight and appears in the
 * style sheet, and text turns dark or light to contrast with the window. When the background is
 * left unset or any of its channels is -1, no look is made and the platform look stays.
 */
#include "skin/SkinLook.h"

#include "skin/SkinTable.h"

#include <gtest/gtest.h>

namespace mervo {
namespace {

TEST(SkinLook, WindowAccentAndReadableTextComeFromTheSliderColours) {
  struct Case {
    std::array<int32_t, 3> background;
    bool darkText;
  } cases[] = {{{30, 35, 44}, false}, {{235, 235, 228}, true}};
  for (const Case& c : cases) {
    SliderColours colours;
    colours.background = c.background;
    colours.thumbOut = {214, 136, 44};
    const auto look = MakeSkinLook(colours);
    ASSERT_TRUE(look);
    const QPalette& p = look->palette;
    const QColor window(c.background[0], c.background[1], c.background[2]);
    EXPECT_EQ(p.color(QPalette::Window), window);
    EXPECT_EQ(p.color(QPalette::Highlight), QColor(214, 136, 44));
    // Text and the lists' base contrast with the window whichever way the skin goes.
    for (QPalette::ColorRole text : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      EXPECT_EQ(p.color(text).lightnessF() < 0.5, c.darkText) << text;
    // The list base must stay near the window's lightness, within 80, rather than flip to plain
    // white or black.
    EXPECT_LT(std::abs(p.color(QPalette::Base).lightness() - window.lightness()), 80);
    // Disabled text must look different from normal text on either background.
    EXPECT_NE(p.color(QPalette::Disabled, QPalette::Text), p.color(QPalette::Text));
    EXPECT_TRUE(look->styleSheet.contains("QMenu")) << look->styleSheet.toStdString();
    EXPECT_TRUE(look->styleSheet.contains(QColor(214, 136, 44).name()));
  }
}

TEST(SkinLook, ASkinWithoutBackgroundColourKeepsThePlatformLook) {
  SliderColours colours;
  colours.thumbOut = {214, 136, 44};
  EXPECT_FALSE(MakeSkinLook(colours));
  colours.background = {30, -1, 44};
  EXPECT_FALSE(MakeSkinLook(colours));
}

}  // namespace
}  // namespace mervo
