#pragma once

#include "tools/skingen/SkinModel.h"
#include "tools/skingen/Typeface.h"

#include <QImage>

#include <map>
#include <string>
#include <vector>

namespace mervo::skingen {

// The skin file's values by key and the images by file name.
struct DrawnSkin {
  std::map<std::string, std::string> values;
  std::map<std::string, QImage> images;
};

// Draws every window's images and collects the rectangles. Faults (a key given twice, a button
// on a window without background, key colour where it does not belong) go to `problems`.
DrawnSkin DrawSkin(const std::vector<Window>& windows, const Typeface& typeface,
                   std::vector<std::string>& problems);

// Every key of the skin file has a value, every image key its image, and nothing else is there.
std::vector<std::string> CheckCoverage(const DrawnSkin& skin);

}  // namespace mervo::skingen
