/*
 * Paints the static background image of a skin window with QPainter. DrawBackground picks one of
 * six surface painters by the window's surface kind, then draws each group frame with its title,
 * then the window's text and icon items, so each layer covers the ones before it. Colours come
 * from the theme constants, and the caption, tab band, page area and footer positions come from
 * the layout metrics. Painters that stroke a shape offset it by half a pixel, so a one-pixel pen
 * lands on whole pixels.
 */
#include "tools/skingen/Backgrounds.h"

#include "tools/skingen/Glyphs.h"
#include "tools/skingen/LayoutMetrics.h"
#include "tools/skingen/Theme.h"

#include <QLinearGradient>

namespace mervo::skingen {
namespace {

// fromRgba keeps the alpha channel of the QRgb value.
QColor C(QRgb rgb) { return QColor::fromRgba(rgb); }

QLinearGradient Vertical(double top, double bottom, QRgb from, QRgb to) {
  QLinearGradient g(0, top, 0, bottom);
  g.setColorAt(0, C(from));
  g.setColorAt(1, C(to));
  return g;
}

void HLine(QPainter& p, int y, int x0, int x1, QRgb colour) {
  p.fillRect(QRect(x0, y, x1 - x0, 1), C(colour));
}

// The half-pixel inset puts the 1-pixel pen exactly on the outermost pixels. For a width of 100
// the rectangle runs 0.5 to 99.5, the centres of pixels 0 and 99.
void OuterBorder(QPainter& p, QSize size, int radius) {
  p.setPen(QPen(C(kOuterBorder), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1.0, size.height() - 1.0), radius, radius);
}

// A warm glow under the caption strip that fades out to the right.
void AccentLine(QPainter& p, int y, int width) {
  QLinearGradient g(0, 0, width, 0);
  g.setColorAt(0, C(kAccent));
  // The gradient ends fully transparent, so the line fades into whatever lies beneath.
  g.setColorAt(1, QColor(240, 160, 60, 0));
  p.fillRect(QRect(0, y, width, 2), g);
}

// Draw order matters: the full gradient, caption and tab band come first, then hairlines, the page
// well and the footer, with the outer border last so nothing paints over it.
void MainSurface(QPainter& p, QSize size) {
  const int w = size.width(), h = size.height();
  p.fillRect(QRect(0, 0, w, h), Vertical(0, h, kWindowTop, kWindowBottom));
  p.fillRect(QRect(0, 0, w, kCaptionHeight), Vertical(0, kCaptionHeight, kCaptionTop, kCaptionBottom));
  p.fillRect(QRect(0, kCaptionHeight, w, kTabBandBottom - kCaptionHeight), C(kTabBand));
  HLine(p, kCaptionHeight, 0, w, kHairline);
  AccentLine(p, kCaptionHeight, w / 2);
  HLine(p, kTabBandBottom, 0, w, kHairline);

  p.setPen(QPen(C(kHairline), 1));
  p.setBrush(C(kWell));
  // Growing the rectangle half a pixel per side puts the stroke on the pixels just outside
  // kPageArea, leaving the whole area filled with the well colour.
  p.drawRoundedRect(QRectF(kPageArea).adjusted(-0.5, -0.5, 0.5, 0.5), 4, 4);

  p.fillRect(QRect(0, kFooterTop, w, h - kFooterTop), C(kFooter));
  HLine(p, kFooterTop, 0, w, kHairline);
  OuterBorder(p, size, kWindowCornerRadius);
}

void CardSurface(QPainter& p, QSize size) {
  // Filling with the well colour first makes the corners outside the rounded card show that
  // colour.
  p.fillRect(QRect(QPoint(0, 0), size), C(kWell));
  p.setPen(QPen(C(kCardBorder), 1));
  p.setBrush(Vertical(0, size.height(), kCardTop, kCardBottom));
  p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1.0, size.height() - 1.0), kCardCornerRadius,
                    kCardCornerRadius);
}

void StripSurface(QPainter& p, QSize size) {
  p.fillRect(QRect(QPoint(0, 0), size), Vertical(0, size.height(), kCardTop, kCardBottom));
  HLine(p, size.height() - 1, 0, size.width(), kCardBorder);
  // The 3-pixel accent bar stops one row short of the bottom, so the border line stays whole.
  p.fillRect(QRect(0, 0, 3, size.height() - 1), C(kAccent));
}

void PanelSurface(QPainter& p, QSize size) {
  p.fillRect(QRect(QPoint(0, 0), size), C(kPanelFill));
  p.setPen(QPen(C(kFrameBorder), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(0.5, 0.5, size.width() - 1.0, size.height() - 1.0));
}

void DialogSurface(QPainter& p, QSize size) {
  constexpr int kHeader = 48;
  p.fillRect(QRect(QPoint(0, 0), size), Vertical(0, size.height(), kCardTop, kWindowBottom));
  p.fillRect(QRect(0, 0, size.width(), kHeader), Vertical(0, kHeader, kCaptionTop, kCaptionBottom));
  HLine(p, kHeader, 0, size.width(), kHairline);
  AccentLine(p, kHeader, size.width() * 2 / 3);
  OuterBorder(p, size, kWindowCornerRadius);
}

void DrawFrame(QPainter& p, const Frame& frame) {
  p.setPen(QPen(C(kFrameBorder), 1));
  p.setBrush(C(kFrameFill));
  p.drawRoundedRect(QRectF(frame.rect).adjusted(0.5, 0.5, -0.5, -0.5), kFrameCornerRadius,
                    kFrameCornerRadius);
}

QRgb TextColour(TextStyle style) {
  switch (style) {
    case TextStyle::kFrameTitle: return kAccent;
    case TextStyle::kAppTitle:
    case TextStyle::kHeading: return kText;
    default: return kTextDim;
  }
}

QRgb IconColour(Glyph glyph) { return glyph == Glyph::kInfo ? kTextDim : kAccent; }

// Frame titles get a 3 x 12 accent bar centred on the rectangle's left edge; for y 7 and height 18
// the middle is 16 and the bar spans 10 to 22. The text then starts TextIndent pixels right of the
// edge, clear of the bar.
void DrawText(QPainter& p, const Item& text, const Typeface& typeface) {
  const int indent = TextIndent(text.style);
  if (text.style == TextStyle::kFrameTitle) {
    p.setPen(Qt::NoPen);
    p.setBrush(C(kAccent));
    const double middle = text.rect.y() + text.rect.height() / 2.0;
    p.drawRoundedRect(QRectF(text.rect.x(), middle - 6, 3, 12), 1.5, 1.5);
  }
  p.setFont(typeface.Font(text.style));
  p.setPen(C(TextColour(text.style)));
  p.drawText(QRectF(text.rect).adjusted(indent, 0, 0, 0), text.align, text.text);
}

}  // namespace

int TextIndent(TextStyle style) { return style == TextStyle::kFrameTitle ? 10 : 0; }

QImage DrawBackground(const Window& window, const Typeface& typeface) {
  // A new QImage's pixels are not initialised, and each surface case fills the whole image first.
  // RGB32 also makes the result opaque.
  QImage image(window.size, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  switch (window.surface) {
    case Surface::kMain: MainSurface(p, window.size); break;
    case Surface::kContainer: p.fillRect(image.rect(), C(kWell)); break;
    case Surface::kCard: CardSurface(p, window.size); break;
    case Surface::kStrip: StripSurface(p, window.size); break;
    case Surface::kPanel: PanelSurface(p, window.size); break;
    case Surface::kDialog: DialogSurface(p, window.size); break;
  }
  for (const Frame& frame : window.frames) {
    DrawFrame(p, frame);
    DrawText(p, FrameTitle(frame), typeface);
  }
  // Only text and icon items are painted; other kinds are left for their own images.
  for (const Item& item : window.items) {
    if (item.kind == ItemKind::kText) DrawText(p, item, typeface);
    if (item.kind == ItemKind::kIcon)
      DrawGlyph(p, item.glyph, QRectF(item.rect), C(IconColour(item.glyph)));
  }
  return image;
}

}  // namespace mervo::skingen
