/*
 * Detects the window-region key colour in an image and paints it into an image's corners.
 */
#include "tools/skingen/KeyColour.h"

#include <algorithm>

namespace mervo::skingen {

bool HasKeyColour(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    // Converting to RGB32 gives every format the same layout, and OR-ing in a full alpha byte
    // makes the test compare colour only.
    if (std::any_of(line, line + rgb.width(), [](QRgb p) { return (p | 0xff000000) == kKeyColour; }))
      return true;
  }
  return false;
}

void CutRoundedCorners(QImage& image, int radius) {
  const int w = image.width(), h = image.height();
  const double r = radius;
  for (int y = 0; y < std::min(radius, h); ++y) {
    for (int x = 0; x < std::min(radius, w); ++x) {
      // Distance of the pixel centre from the centre of the corner's circle.
      const double dx = r - (x + 0.5), dy = r - (y + 0.5);
      // Pixels whose centre lies inside the circle are kept. With radius 10, pixel (0, 0) is 9.5
      // away on each axis; since 180.5 > 100, it is keyed in all four corners.
      if (dx * dx + dy * dy <= r * r) continue;
      image.setPixel(x, y, kKeyColour);
      image.setPixel(w - 1 - x, y, kKeyColour);
      image.setPixel(x, h - 1 - y, kKeyColour);
      image.setPixel(w - 1 - x, h - 1 - y, kKeyColour);
    }
  }
}

}  // namespace mervo::skingen
