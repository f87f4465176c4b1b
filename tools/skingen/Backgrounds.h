#pragma once

#include "tools/skingen/SkinModel.h"
#include "tools/skingen/Typeface.h"

#include <QImage>

namespace mervo::skingen {

// The window's background at its size: surface, group frames, and the texts and glyphs the
// background carries. Corners are not cut yet.
QImage DrawBackground(const Window& window, const Typeface& typeface);

// Where background text starts within its rectangle: frame headings leave room for their
// accent bar. The layout check measures with the same indent.
int TextIndent(TextStyle style);

}  // namespace mervo::skingen
