#include "skin/WindowRegion.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <vector>

namespace mervo {

QRegion RegionFromBitmap(const QImage& bitmap, QRgb key) {
  const QImage pixels = bitmap.convertToFormat(QImage::Format_RGB32);
  const QRgb keyRgb = key | 0xFF000000u;
  // Rows come top to bottom and runs left to right, already in the banded order that
  // setRects expects, so the region is built in one step instead of a union per run.
  std::vector<QRect> runs;
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    int x = 0;
    while (x < pixels.width()) {
      while (x < pixels.width() && row[x] == keyRgb) ++x;
      const int runStart = x;
      while (x < pixels.width() && row[x] != keyRgb) ++x;
      if (x > runStart) runs.emplace_back(runStart, y, x - runStart, 1);
    }
  }
  QRegion region;
  region.setRects(runs.data(), static_cast<int>(runs.size()));
  return region;
}

void ApplySkinnedOutline(QWidget& window, const QImage& background) {
  if (background.isNull()) {
    window.setAutoFillBackground(true);
    return;
  }
  window.setMask(RegionFromBitmap(background));
}

QImage LoadSkinBitmap(const std::string& path) {
  if (path.empty()) return {};
  return QImage(QString::fromStdString(path));
}

}  // namespace mervo
