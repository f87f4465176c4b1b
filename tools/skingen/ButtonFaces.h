#pragma once

#include "tools/skingen/SkinModel.h"
#include "tools/skingen/Typeface.h"

#include <QImage>
#include <QSize>

namespace mervo::skingen {

enum class ButtonState { kNormal, kHover, kPressed };

// Room kept free on either side of a button's glyph and label.
inline constexpr int kButtonPadding = 6;

// Width of glyph and label together, as DrawButtonFace lays them out in a button of `size`.
int ButtonContentWidth(const ButtonSpec& button, QSize size, const Typeface& typeface);

// The button's image in one state, drawn over `under`: the part of the window background the
// button covers, so that its rounded corners blend into the window.
QImage DrawButtonFace(const QImage& under, const ButtonSpec& button, ButtonState state,
                      const Typeface& typeface);

}  // namespace mervo::skingen
