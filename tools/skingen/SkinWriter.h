#pragma once

#include "tools/skingen/SkinDrawing.h"

#include <QString>

#include <string>

namespace mervo::skingen {

// Writes the images into image/Skin1 (made when missing), the skin file Skin1.ini and the skin
// index naming it, each file replaced atomically, the index last so that it never names a
// skin that is not complete. Images a previous build left that this skin no longer names are
// removed. False with a message on the first failure.
bool WriteSkin(const QString& programDir, const DrawnSkin& skin, std::string& error);

}  // namespace mervo::skingen
