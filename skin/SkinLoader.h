#pragma once

#include "skin/SkinTable.h"

#include <string>
#include <string_view>

namespace mervo {

class Prompts;

inline constexpr std::string_view kSkinSettingsError = "界面设置出错！";

// Reads the skin named by the index in `programDir` and the help texts of its config.ini. A
// missing index, skin number or skin file leaves the table empty without a message; a
// rectangle that cannot be parsed shows kSkinSettingsError and stops there, keeping what was
// read before it. Start-up goes on in every case.
SkinTable LoadSkin(const std::string& programDir, Prompts& prompts);

// Only the slider colours of the skin the index names, without a message whatever is wrong:
// what start-up needs before the please-wait window shows, to give it the skin's look.
SliderColours ReadSkinColours(const std::string& programDir);

struct ParsedRect {
  SkinRect rect;
  bool ok = false;
};

// "x,y,width,height", each piece through atoi; text after a fourth comma is ignored. Fewer
// than three commas fail, with the first number kept.
ParsedRect ParseSkinRect(std::string_view text);

}  // namespace mervo
