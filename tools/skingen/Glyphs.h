#pragma once

#include "tools/skingen/SkinModel.h"

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace mervo::skingen {

// Draws the glyph into the square `box` in one colour; the painter should antialias.
void DrawGlyph(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& colour);

}  // namespace mervo::skingen
