#pragma once

#include "tools/skingen/SkinModel.h"
#include "tools/skingen/Typeface.h"

#include <QImage>
#include <QSize>

namespace mervo::skingen {

// What a picture control shows before the program puts video or a live picture into it.
QImage DrawPicture(PictureArt art, QSize size, const Typeface& typeface);

}  // namespace mervo::skingen
