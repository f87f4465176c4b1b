#pragma once

#include <QImage>
#include <QRgb>

namespace mervo::skingen {

// Pixels of this colour are cut out of a window's region; it must appear nowhere else.
inline constexpr QRgb kKeyColour = 0xff0000ff;

bool HasKeyColour(const QImage& image);

// Paints every pixel whose centre lies outside the rounded rectangle of the image's size in
// the key colour, so that the window's region rounds its corners.
void CutRoundedCorners(QImage& image, int radius);

}  // namespace mervo::skingen
