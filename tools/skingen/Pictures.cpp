/*
 * Paints the fixed pictures the skin uses for each PictureArt value: a stage with a record and a
 * level meter, a dark video screen with a play mark, a camera preview with viewfinder brackets,
 * and a guide for framing a face. DrawPicture makes an image of the requested size, turns on
 * antialiasing and hands the painter to one drawing function. Each function paints the whole area
 * first, because the image starts uncleared. Shapes are placed by fractions of the width and
 * height, so any size works.
 */
#include "tools/skingen/Pictures.h"

#include "tools/skingen/Glyphs.h"
#include "tools/skingen/Theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <array>

namespace mervo::skingen {
namespace {

void FillScreen(QPainter& p, QSize size) {
  // The glow is lightest at the centre and reaches kScreen at 0.7 of the width. Beyond that
  // radius, the gradient's default pad spread keeps kScreen.
  QRadialGradient glow(size.width() / 2.0, size.height() / 2.0, size.width() * 0.7);
  glow.setColorAt(0, QColor(0x1a, 0x1f, 0x27));
  glow.setColorAt(1, QColor::fromRgb(kScreen));
  p.fillRect(QRect(QPoint(0, 0), size), glow);
}

// The font and pen are left set on the painter after the call.
void Caption(QPainter& p, const QRectF& box, const QString& text, TextStyle style, QRgb colour,
             const Typeface& typeface) {
  p.setFont(typeface.Font(style));
  p.setPen(QColor::fromRgb(colour));
  p.drawText(box, Qt::AlignCenter, text);
}

// Viewfinder brackets in the corners of a camera picture.
void Brackets(QPainter& p, QSize size) {
  constexpr double kInset = 14, kArm = 22;
  QPen pen(QColor(240, 160, 60, 150), 2);
  pen.setCapStyle(Qt::SquareCap);
  p.setPen(pen);
  // For a 400 by 300 picture the corners sit at (14, 14) and (386, 286). Each corner gets two
  // 22-pixel arms pointing inward along the edges.
  const double l = kInset, t = kInset, r = size.width() - kInset, b = size.height() - kInset;
  p.drawLine(QPointF(l, t), QPointF(l + kArm, t));
  p.drawLine(QPointF(l, t), QPointF(l, t + kArm));
  p.drawLine(QPointF(r, t), QPointF(r - kArm, t));
  p.drawLine(QPointF(r, t), QPointF(r, t + kArm));
  p.drawLine(QPointF(l, b), QPointF(l + kArm, b));
  p.drawLine(QPointF(l, b), QPointF(l, b - kArm));
  p.drawLine(QPointF(r, b), QPointF(r - kArm, b));
  p.drawLine(QPointF(r, b), QPointF(r, b - kArm));
}

void Accompaniment(QPainter& p, QSize size, const Typeface& typeface) {
  QLinearGradient stage(0, 0, size.width(), size.height());
  stage.setColorAt(0, QColor(0x26, 0x2d, 0x39));
  stage.setColorAt(1, QColor(0x12, 0x15, 0x1b));
  p.fillRect(QRect(QPoint(0, 0), size), stage);

  // A record on the left, its label in the accent colour.
  const double radius = size.height() * 0.36;
  // The record is centred in the left square of side height, so the meter can start at height +
  // 10.
  const QPointF centre(size.height() * 0.5, size.height() * 0.5);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x0b, 0x0d, 0x11));
  p.drawEllipse(centre, radius, radius);
  p.setBrush(Qt::NoBrush);
  // At height 300 the radius is 108, and the grooves run from 48.6 in steps of 3.5 while below
  // 106, which makes seventeen rings.
  for (double r = radius * 0.45; r < radius - 2; r += 3.5) {
    p.setPen(QPen(QColor(0x24, 0x29, 0x32), 1));
    p.drawEllipse(centre, r, r);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgb(kAccent));
  p.drawEllipse(centre, radius * 0.32, radius * 0.32);
  p.setBrush(QColor(0x0b, 0x0d, 0x11));
  p.drawEllipse(centre, 2.5, 2.5);

  // A level meter on the right.
  constexpr std::array<double, 14> kLevels = {0.35, 0.6, 0.8, 0.55, 0.95, 0.7, 0.45,
                                             0.65, 0.85, 0.5,  0.3,  0.6, 0.75, 0.4};
  const double left = size.height() + 10, right = size.width() - 18;
  const double step = (right - left) / kLevels.size();
  const double floor = size.height() * 0.62, span = size.height() * 0.42;
  for (size_t i = 0; i < kLevels.size(); ++i) {
    const double h = span * kLevels[i];
    // All the bars share one gradient spanning the full meter height. The colour at a given height
    // is therefore the same in every bar, and short bars show only the deep end.
    QLinearGradient bar(0, floor - span, 0, floor);
    bar.setColorAt(0, QColor::fromRgb(kAccentLight));
    bar.setColorAt(1, QColor::fromRgb(kAccentDeep));
    p.setBrush(bar);
    // Each bar is inset 1.5 pixels on both sides of its step, which leaves 3-pixel gaps between
    // bars.
    p.drawRoundedRect(QRectF(left + i * step + 1.5, floor - h, step - 3, h), 1.5, 1.5);
  }
  Caption(p, QRectF(left, floor + 8, right - left, 20), "伴奏", TextStyle::kHeading, kText,
          typeface);
  Caption(p, QRectF(left, floor + 30, right - left, 18), "双击列表中的歌曲播放", TextStyle::kHint,
          kTextDim, typeface);
}

void VideoScreen(QPainter& p, QSize size, const Typeface& typeface) {
  FillScreen(p, size);
  const QPointF centre(size.width() / 2.0, size.height() / 2.0 - 10);
  p.setPen(QPen(QColor::fromRgb(kTextFaint), 2));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(centre, 24, 24);
  DrawGlyph(p, Glyph::kPlay, QRectF(centre.x() - 10, centre.y() - 12, 24, 24),
            QColor::fromRgb(kTextFaint));
  Caption(p, QRectF(0, centre.y() + 32, size.width(), 20), "视频画面", TextStyle::kHint,
          kTextFaint, typeface);
}

void CameraView(QPainter& p, QSize size, const Typeface& typeface) {
  FillScreen(p, size);
  Brackets(p, size);
  const QPointF centre(size.width() / 2.0, size.height() / 2.0 - 12);
  DrawGlyph(p, Glyph::kFilm, QRectF(centre.x() - 24, centre.y() - 24, 48, 48),
            QColor::fromRgb(kTextFaint));
  Caption(p, QRectF(0, centre.y() + 30, size.width(), 20), "摄像头预览", TextStyle::kHint,
          kTextFaint, typeface);
}

void AvatarView(QPainter& p, QSize size, const Typeface& typeface) {
  FillScreen(p, size);
  Brackets(p, size);
  // A guide for where the face goes: an oval over the shoulders.
  const double cx = size.width() / 2.0, cy = size.height() * 0.42;
  QPen dashed(QColor::fromRgb(kTextFaint), 2, Qt::DashLine);
  p.setPen(dashed);
  p.setBrush(Qt::NoBrush);
  // The face oval is 0.38 of the height wide and 0.5 high. The arc below it runs from 20 to 160
  // degrees over the top of a wider ellipse and reads as shoulders.
  p.drawEllipse(QPointF(cx, cy), size.height() * 0.19, size.height() * 0.25);
  p.drawArc(QRectF(cx - size.height() * 0.42, cy + size.height() * 0.28, size.height() * 0.84,
                   size.height() * 0.5),
            20 * 16, 140 * 16);
  Caption(p, QRectF(0, size.height() - 46, size.width(), 20), "请将面部置于框内，点击“预览”开始",
          TextStyle::kHint, kTextDim, typeface);
}

}  // namespace

QImage DrawPicture(PictureArt art, QSize size, const Typeface& typeface) {
  // RGB32 has no alpha, so the picture is opaque. Its pixels are undefined until the branch below
  // paints them.
  QImage image(size, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  switch (art) {
    case PictureArt::kAccompaniment: Accompaniment(p, size, typeface); break;
    case PictureArt::kVideoScreen: VideoScreen(p, size, typeface); break;
    case PictureArt::kCameraView: CameraView(p, size, typeface); break;
    case PictureArt::kAvatarView: AvatarView(p, size, typeface); break;
  }
  return image;
}

}  // namespace mervo::skingen
