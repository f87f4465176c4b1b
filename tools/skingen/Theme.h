#pragma once

#include "skin/SkinKeys.h"

#include <QRgb>

#include <array>
#include <iterator>

namespace mervo::skingen {

// Dark slate with a warm amber accent. The windows draw their help line and effect values as
// white text straight onto the skin, so every surface stays dark enough to carry white.
inline constexpr QRgb kWindowTop = 0xff1d232c;
inline constexpr QRgb kWindowBottom = 0xff161a21;
inline constexpr QRgb kCaptionTop = 0xff28303c;
inline constexpr QRgb kCaptionBottom = 0xff1e242d;
inline constexpr QRgb kTabBand = 0xff1a1f27;
inline constexpr QRgb kFooter = 0xff14181e;
inline constexpr QRgb kWell = 0xff171b22;
inline constexpr QRgb kCardTop = 0xff252c37;
inline constexpr QRgb kCardBottom = 0xff20262f;
inline constexpr QRgb kCardBorder = 0xff343d4a;
inline constexpr QRgb kFrameFill = 0xff1b2028;
inline constexpr QRgb kFrameBorder = 0xff313946;
inline constexpr QRgb kPanelFill = 0xff141920;
inline constexpr QRgb kOuterBorder = 0xff3d4757;
inline constexpr QRgb kHairline = 0xff2c333e;
inline constexpr QRgb kScreen = 0xff0e1116;

inline constexpr QRgb kText = 0xffe8ebf0;
inline constexpr QRgb kTextDim = 0xff9aa4b3;
inline constexpr QRgb kTextFaint = 0xff5d6676;
inline constexpr QRgb kAccent = 0xfff0a03c;
inline constexpr QRgb kAccentLight = 0xffffbf66;
inline constexpr QRgb kAccentDeep = 0xffc97a28;
inline constexpr QRgb kAccentInk = 0xff1c1f25;
inline constexpr QRgb kRecordRed = 0xffd9473b;
inline constexpr QRgb kRecordRedLight = 0xffee6254;
inline constexpr QRgb kRecordRedDeep = 0xffa93329;

inline constexpr QRgb kButtonTop = 0xff3b4451;
inline constexpr QRgb kButtonBottom = 0xff2f3642;
inline constexpr QRgb kButtonBorder = 0xff4a5464;
inline constexpr QRgb kButtonHoverTop = 0xff4d5869;
inline constexpr QRgb kButtonHoverBottom = 0xff3d4756;
inline constexpr QRgb kButtonDownTop = 0xff1f242c;
inline constexpr QRgb kButtonDownBottom = 0xff2a3039;

// Slider colours, R G B each, in the order of kSliderColourKeys: background, thumb under the
// mouse, thumb at rest, thumb dragged, progress mark. The slider lightens every colour towards
// its middle, so the background starts close to the card and the thumb a little deep.
inline constexpr std::array<int, 15> kSliderColourValues = {
    30,  35,  44,   // background
    250, 176, 78,   // thumb under the mouse
    214, 136, 44,   // thumb at rest
    170, 96,  24,   // thumb dragged
    226, 104, 40};  // progress mark
static_assert(kSliderColourValues.size() == std::size(kSliderColourKeys));

}  // namespace mervo::skingen
