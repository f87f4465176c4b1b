#pragma once

#include "tools/skingen/SkinModel.h"
#include "tools/skingen/Typeface.h"

#include <string>
#include <vector>

namespace mervo::skingen {

// What is wrong with the layout, one message per fault; empty when it is sound. Within each
// window nothing may leave the window, overlap anything else (only the main window's pages
// share their place, and the drag area lies under background text), or cross a frame's edge;
// every text must fit its place; every child window must have the size its parent gives it.
std::vector<std::string> CheckLayout(const std::vector<Window>& windows, const Typeface& typeface);

}  // namespace mervo::skingen
