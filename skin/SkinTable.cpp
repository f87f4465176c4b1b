/*
 * Keeps the skin's image paths and rectangles in two maps keyed by name, which the loader fills
 * through the setters before pages read them. A lookup never fails: a missing key gives an empty
 * path or a zero rectangle. Button and Playlist build key names from prefixes and read several
 * entries at once, and SetRect also copies equalizer entries into two fixed arrays of eight.
 */
#include "skin/SkinTable.h"

#include <cstdlib>

namespace mervo {

int32_t& SliderColours::Component(size_t index) {
  // Index 7, for example, is 7 / 3 = 2, thumbOut, and 7 % 3 = 1, its green.
  std::array<int32_t, 3>* colours[] = {&background, &thumbOver, &thumbOut, &thumbPressed,
                                       &progress};
  return (*colours[index / 3])[index % 3];
}

const std::string& SkinTable::Image(std::string_view key) const {
  // A function-local static lets a missing key return a reference that stays valid after the call.
  static const std::string kNone;
  const auto it = images_.find(key);
  return it == images_.end() ? kNone : it->second;
}

SkinRect SkinTable::Rect(std::string_view key) const {
  const auto it = rects_.find(key);
  return it == rects_.end() ? SkinRect{} : it->second;
}

ButtonSkin SkinTable::Button(std::string_view imagePrefix, std::string_view rectKey) const {
  const std::string prefix(imagePrefix);
  return {Image(prefix + "Norm"), Image(prefix + "Move"), Image(prefix + "Down"), Rect(rectKey)};
}

PlaylistSkin SkinTable::Playlist(std::string_view section) const {
  // "AutoPlay", and any other section, gets no image prefix.
  const std::string img = section == "VideoPlay" ? "VP" : section == "PraPlay" ? "PP" : "";
  const std::string sr = "sr" + std::string(section);
  PlaylistSkin skin;
  skin.background = Image(section);
  skin.addList = Button(img + "AddListBtn", sr + "AddListBtn");
  skin.listBox = Rect(sr + "ListBox");
  skin.addAccompaniment = Button(img + "AddBZBtn", sr + "AddBZBtn");
  skin.open = Button(img + "AddOpenBtn", sr + "AddOpenBtn");
  skin.remove = Button(img + "AddDelBtn", sr + "AddDelBtn");
  skin.playView = Image(img + "PlayViewPic");
  skin.playViewRect = Rect(sr + "PlayView");
  skin.play = Button(img + "PlayBtn", sr + "PlayBtn");
  skin.pause = Button(img + "PauseBtn", sr + "PauseBtn");
  skin.stop = Button(img + "StopBtn", sr + "StopBtn");
  skin.positionSlider = Rect(sr + "SldPlay");
  return skin;
}

void SkinTable::SetImage(std::string_view key, std::string path) {
  images_.insert_or_assign(std::string(key), std::move(path));
}

void SkinTable::SetRect(std::string_view key, SkinRect rect) {
  rects_.insert_or_assign(std::string(key), rect);
  // The equalizer's band sliders and labels are also kept as two arrays of eight.
  if (key.starts_with("srEQ") && key.size() >= 5) {
    const int band = std::atoi(std::string(key.substr(4)).c_str());
    if (band >= 1 && band <= 8)
      (key.ends_with("ST") ? eqLabels_ : eqSliders_)[static_cast<size_t>(band - 1)] = rect;
  }
}

}  // namespace mervo
