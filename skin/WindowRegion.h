#pragma once

#include <QRegion>
#include <QRgb>

#include <string>

class QImage;
class QWidget;

namespace mervo {

// Every skinned window cuts the pixels of this colour out of its outline.
inline constexpr QRgb kKeyColour = 0xFF0000FFu;  // pure blue, RGB(0, 0, 255)

// The outline of a skinned window: one rectangle per run of pixels, row by row, that differ
// from the key colour. Rows entirely in the key colour add nothing.
QRegion RegionFromBitmap(const QImage& bitmap, QRgb key = kKeyColour);

// Cuts `window`'s outline from its background bitmap, once, from the unscaled bitmap. Without a
// bitmap the outline would be empty and the window, children included, invisible; the window
// then stays a plain rectangle so that the user still sees and reaches the program.
void ApplySkinnedOutline(QWidget& window, const QImage& background);

// A skin bitmap at its natural size; a null image when the path is empty or does not load.
QImage LoadSkinBitmap(const std::string& path);

}  // namespace mervo
