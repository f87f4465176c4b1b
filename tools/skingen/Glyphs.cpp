/*
 * Draws the skin's small vector icons with QPainter. DrawGlyph moves and scales the painter so
 * that every glyph is laid out on a 16 by 16 grid, then picks the shapes for the requested Glyph;
 * the more involved shapes have their own helpers. Outline and Solid each set the pen and the
 * brush together, so the order of those calls inside a case decides which shapes are stroked and
 * which are filled. The painter's state is saved before drawing and restored after, so callers get
 * their pen, brush and transform back.
 */
#include "tools/skingen/Glyphs.h"

#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <numbers>

namespace mervo::skingen {
namespace {

// Glyphs are drawn on a 16 x 16 grid and scaled to the box.
constexpr double kGrid = 16.0;

// Round caps and joins keep line ends and corners soft once the grid is scaled up.
QPen Stroke(const QColor& colour, double width) {
  QPen pen(colour, width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

// Strokes only: the brush is cleared so closed shapes such as rectangles stay hollow. The width is
// in grid units.
void Outline(QPainter& p, const QColor& c, double width = 1.6) {
  p.setPen(Stroke(c, width));
  p.setBrush(Qt::NoBrush);
}

// Fills only: clearing the pen stops the stroke of an earlier Outline call from edging the filled
// shapes.
void Solid(QPainter& p, const QColor& c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
}

void Gear(QPainter& p, const QColor& c) {
  QPainterPath path;
  QPolygonF teeth;
  constexpr int kTeeth = 8;
  // Sixteen steps of pi/8 alternate between tooth tips at radius 7.2 and gaps at 5.4. Each step
  // adds two points 0.2 radians either side of its angle, so the polygon has 32 points and
  // flat-topped teeth. For i = 0 both points lie at radius 7.2 just above and below the right side
  // of the centre (8, 8).
  for (int i = 0; i < kTeeth * 2; ++i) {
    const double angle = i * std::numbers::pi / kTeeth;
    for (const double offset : {-0.2, 0.2}) {
      const double radius = i % 2 == 0 ? 7.2 : 5.4;
      teeth << QPointF(8 + radius * std::cos(angle + offset), 8 + radius * std::sin(angle + offset));
    }
  }
  path.addPolygon(teeth);
  path.closeSubpath();
  path.addEllipse(QPointF(8, 8), 2.4, 2.4);
  // Odd-even filling turns the circle inside the toothed polygon into a hole.
  path.setFillRule(Qt::OddEvenFill);
  Solid(p, c);
  p.drawPath(path);
}

void Tape(QPainter& p, const QColor& c) {
  Outline(p, c, 1.4);
  p.drawRoundedRect(QRectF(1, 3, 14, 10), 1.8, 1.8);
  p.drawEllipse(QPointF(5.2, 7.4), 1.8, 1.8);
  p.drawEllipse(QPointF(10.8, 7.4), 1.8, 1.8);
  p.drawLine(QPointF(5.2, 5.6), QPointF(10.8, 5.6));
  p.drawLine(QPointF(4, 13), QPointF(5.5, 10.8));
  p.drawLine(QPointF(5.5, 10.8), QPointF(10.5, 10.8));
  p.drawLine(QPointF(10.5, 10.8), QPointF(12, 13));
}

void Portrait(QPainter& p, const QColor& c) {
  Solid(p, c);
  p.drawEllipse(QPointF(8, 5.2), 3.2, 3.2);
  QPainterPath body;
  body.moveTo(2, 15);
  body.cubicTo(2, 10, 5, 9, 8, 9);
  body.cubicTo(11, 9, 14, 10, 14, 15);
  body.closeSubpath();
  p.drawPath(body);
}

void Camera(QPainter& p, const QColor& c) {
  QPainterPath path;
  path.addRoundedRect(QRectF(1, 4, 14, 10), 2, 2);
  path.addRect(QRectF(5, 2.2, 6, 2.4));
  path.addEllipse(QPointF(8, 9), 3, 3);
  // With odd-even filling the lens circle is cut out of the body. The smaller disc drawn
  // afterwards fills the lens centre again, which leaves a ring.
  path.setFillRule(Qt::OddEvenFill);
  Solid(p, c);
  p.drawPath(path);
  p.drawEllipse(QPointF(8, 9), 1.5, 1.5);
}

}  // namespace

void DrawGlyph(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& colour) {
  // kNone returns before save(), so the painter is left untouched.
  if (glyph == Glyph::kNone) return;
  QPainter& p = painter;
  p.save();
  // Grid point (gx, gy) lands at topLeft + (gx * width / 16, gy * height / 16), so in a 32-pixel
  // box the point (4, 4) sits 8 pixels in from the corner. Pen widths scale with it: a width of
  // 1.6 strokes 3.2 pixels there. A box that is not square stretches the glyph.
  p.translate(box.topLeft());
  p.scale(box.width() / kGrid, box.height() / kGrid);
  const QColor& c = colour;
  switch (glyph) {
    case Glyph::kNone: break;
    case Glyph::kTape: Tape(p, c); break;
    case Glyph::kClose:
      Outline(p, c, 1.8);
      p.drawLine(QPointF(4, 4), QPointF(12, 12));
      p.drawLine(QPointF(12, 4), QPointF(4, 12));
      break;
    case Glyph::kMinimise:
      Outline(p, c, 1.8);
      p.drawLine(QPointF(3.5, 11), QPointF(12.5, 11));
      break;
    case Glyph::kMaximise:
      Outline(p, c, 1.6);
      p.drawRect(QRectF(3.5, 3.5, 9, 9));
      break;
    case Glyph::kGear: Gear(p, c); break;
    case Glyph::kHome: {
      Outline(p, c, 1.6);
      QPolygonF roof{QPointF(1.5, 8), QPointF(8, 2), QPointF(14.5, 8)};
      p.drawPolyline(roof);
      p.drawPolyline(QPolygonF{QPointF(3.5, 7), QPointF(3.5, 14), QPointF(12.5, 14), QPointF(12.5, 7)});
      p.drawLine(QPointF(8, 14), QPointF(8, 10.5));
      break;
    }
    case Glyph::kNote:
      // The note heads are filled first; Outline then clears the brush, so the stem-and-beam
      // polyline is only stroked.
      Solid(p, c);
      p.drawEllipse(QPointF(5, 12.5), 2.8, 2.2);
      p.drawEllipse(QPointF(12, 11), 2.8, 2.2);
      Outline(p, c, 1.6);
      p.drawPolyline(QPolygonF{QPointF(7.6, 12.5), QPointF(7.6, 3), QPointF(14.6, 1.6), QPointF(14.6, 11)});
      break;
    case Glyph::kMic:
      Solid(p, c);
      p.drawRoundedRect(QRectF(5.5, 1, 5, 9), 2.5, 2.5);
      Outline(p, c, 1.5);
      // Angles are in sixteenths of a degree. Starting at 180 degrees and sweeping 180
      // counter-clockwise draws the lower half of the ellipse, the cradle under the capsule.
      p.drawArc(QRectF(3, 4, 10, 8.5), 180 * 16, 180 * 16);
      p.drawLine(QPointF(8, 12.5), QPointF(8, 15));
      p.drawLine(QPointF(5, 15), QPointF(11, 15));
      break;
    case Glyph::kFilm:
      Solid(p, c);
      p.drawRoundedRect(QRectF(1, 4, 10, 8), 1.5, 1.5);
      p.drawPolygon(QPolygonF{QPointF(11.5, 8), QPointF(15, 5), QPointF(15, 11)});
      break;
    case Glyph::kPortrait: Portrait(p, c); break;
    case Glyph::kUpload:
      Outline(p, c, 1.7);
      p.drawLine(QPointF(8, 11), QPointF(8, 2.5));
      // This is the same tray as kSave, but the arrowhead points up.
      p.drawPolyline(QPolygonF{QPointF(4.5, 6), QPointF(8, 2.5), QPointF(11.5, 6)});
      p.drawPolyline(QPolygonF{QPointF(2, 10), QPointF(2, 14), QPointF(14, 14), QPointF(14, 10)});
      break;
    case Glyph::kSave:
      Outline(p, c, 1.7);
      p.drawLine(QPointF(8, 2), QPointF(8, 10.5));
      p.drawPolyline(QPolygonF{QPointF(4.5, 7), QPointF(8, 10.5), QPointF(11.5, 7)});
      p.drawPolyline(QPolygonF{QPointF(2, 10), QPointF(2, 14), QPointF(14, 14), QPointF(14, 10)});
      break;
    case Glyph::kQuestion: {
      Outline(p, c, 1.5);
      p.drawEllipse(QPointF(8, 8), 6.8, 6.8);
      QPainterPath hook;
      hook.moveTo(5.6, 6.2);
      hook.cubicTo(5.6, 3.2, 10.6, 3.2, 10.6, 6.2);
      hook.cubicTo(10.6, 8.2, 8, 8.2, 8, 10);
      p.drawPath(hook);
      // Solid is set after the hook so the dot is filled and has no stroke.
      Solid(p, c);
      p.drawEllipse(QPointF(8, 12.4), 1, 1);
      break;
    }
    case Glyph::kInfo:
      Outline(p, c, 1.4);
      p.drawEllipse(QPointF(8, 8), 6.8, 6.8);
      p.drawLine(QPointF(8, 7.2), QPointF(8, 11.8));
      Solid(p, c);
      p.drawEllipse(QPointF(8, 4.6), 1, 1);
      break;
    case Glyph::kChat: {
      Solid(p, c);
      QPainterPath bubble;
      bubble.addRoundedRect(QRectF(1, 2, 14, 9.5), 3, 3);
      bubble.addPolygon(QPolygonF{QPointF(4, 11), QPointF(4, 15), QPointF(8, 11)});
      // The rounded body and the tail overlap; simplified() merges them into a single outline
      // before it is filled.
      bubble.setFillRule(Qt::WindingFill);
      p.drawPath(bubble.simplified());
      break;
    }
    case Glyph::kPlay:
      Solid(p, c);
      p.drawPolygon(QPolygonF{QPointF(4, 2), QPointF(14, 8), QPointF(4, 14)});
      break;
    case Glyph::kPause:
      Solid(p, c);
      p.drawRoundedRect(QRectF(3.5, 2.5, 3.2, 11), 0.8, 0.8);
      p.drawRoundedRect(QRectF(9.3, 2.5, 3.2, 11), 0.8, 0.8);
      break;
    case Glyph::kStop:
      Solid(p, c);
      p.drawRoundedRect(QRectF(3, 3, 10, 10), 1.2, 1.2);
      break;
    case Glyph::kRecord:
      Solid(p, c);
      p.drawEllipse(QPointF(8, 8), 5.5, 5.5);
      break;
    case Glyph::kSkipStart:
      Solid(p, c);
      p.drawRect(QRectF(2.5, 2.5, 2.2, 11));
      p.drawPolygon(QPolygonF{QPointF(14, 2.5), QPointF(5.5, 8), QPointF(14, 13.5)});
      break;
    case Glyph::kSkipEnd:
      Solid(p, c);
      p.drawRect(QRectF(11.3, 2.5, 2.2, 11));
      p.drawPolygon(QPolygonF{QPointF(2, 2.5), QPointF(10.5, 8), QPointF(2, 13.5)});
      break;
    case Glyph::kEye: {
      Outline(p, c, 1.5);
      QPainterPath eye;
      eye.moveTo(1, 8);
      // Two quadratic curves, with control points above and below the centre line, form the almond
      // shape whose ends are (1, 8) and (15, 8).
      eye.quadTo(8, 1, 15, 8);
      eye.quadTo(8, 15, 1, 8);
      p.drawPath(eye);
      Solid(p, c);
      p.drawEllipse(QPointF(8, 8), 2.6, 2.6);
      break;
    }
    case Glyph::kCamera: Camera(p, c); break;
    case Glyph::kFolder: {
      Solid(p, c);
      QPainterPath folder;
      folder.moveTo(1, 3.5);
      folder.lineTo(6, 3.5);
      folder.lineTo(7.5, 5);
      folder.lineTo(15, 5);
      folder.lineTo(15, 13.5);
      folder.lineTo(1, 13.5);
      folder.closeSubpath();
      p.drawPath(folder);
      break;
    }
  }
  // Brings back the transform, pen and brush that were saved above.
  p.restore();
}

}  // namespace mervo::skingen
