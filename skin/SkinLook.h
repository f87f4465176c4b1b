#pragma once

#include <QPalette>
#include <QString>

#include <optional>

namespace mervo {

struct SliderColours;

// The colours of the standard widgets the skin does not draw (menus, message boxes, file
// dialogs, the please-wait window, the about box, tool tips), taken from the skin's slider
// colours: the slider background is the window colour and the thumb colour the accent. A skin
// that gives no background colour leaves the platform's look.
struct SkinLook {
  QPalette palette;
  QString styleSheet;
};
std::optional<SkinLook> MakeSkinLook(const SliderColours& colours);

// Gives the application the look: its style, palette and style sheet.
void ApplySkinLook(const SkinLook& look);

}  // namespace mervo
