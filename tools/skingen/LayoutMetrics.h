#pragma once

#include <QRect>
#include <QSize>

namespace mervo::skingen {

// The main window's bands from top to bottom; its background and its layout share them.
inline constexpr QSize kMainSize(1000, 680);
inline constexpr int kCaptionHeight = 40;
inline constexpr int kTabBandBottom = 88;
inline constexpr QRect kPageArea(8, 90, 984, 554);
inline constexpr int kFooterTop = 648;

inline constexpr int kWindowCornerRadius = 10;
inline constexpr int kCardCornerRadius = 10;
inline constexpr int kFrameCornerRadius = 8;
inline constexpr int kButtonCornerRadius = 6;

// Pages inside a container sit on it as cards with this margin.
inline constexpr int kCardMargin = 8;
inline constexpr int kCardHeight = kPageArea.height() - 2 * kCardMargin;

inline int Bottom(const QRect& r) { return r.y() + r.height(); }
inline int Right(const QRect& r) { return r.x() + r.width(); }

}  // namespace mervo::skingen
