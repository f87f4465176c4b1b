#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace mervo {

// A control's place in the client area of the window that holds it.
struct SkinRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const SkinRect&) const = default;
};

// The three images of a skinned button and where it sits.
struct ButtonSkin {
  std::string normal;
  std::string hover;
  std::string pressed;
  SkinRect rect;
};

// One playlist page's look: the same layout serves the audio playlist and both video playlists.
struct PlaylistSkin {
  std::string background;
  ButtonSkin addList;
  SkinRect listBox;
  ButtonSkin addAccompaniment;
  ButtonSkin open;
  ButtonSkin remove;
  std::string playView;
  SkinRect playViewRect;
  ButtonSkin play;
  ButtonSkin pause;
  ButtonSkin stop;
  SkinRect positionSlider;
};

// R, G, B of each colour of the skinned slider; -1 where the skin has no value.
struct SliderColours {
  std::array<int32_t, 3> background{-1, -1, -1};
  std::array<int32_t, 3> thumbOver{-1, -1, -1};
  std::array<int32_t, 3> thumbOut{-1, -1, -1};
  std::array<int32_t, 3> thumbPressed{-1, -1, -1};
  std::array<int32_t, 3> progress{-1, -1, -1};

  int32_t& Component(size_t index);  // 0..14 in the order above
};

// The look and layout of every window, read once at start-up; pages read their entries by key
// name. Image entries hold full paths (empty when loading stopped before them), rectangles
// (0, 0, 0, 0) until loaded.
class SkinTable {
 public:
  const std::string& Image(std::string_view key) const;
  SkinRect Rect(std::string_view key) const;
  ButtonSkin Button(std::string_view imagePrefix, std::string_view rectKey) const;
  // "VideoPlay" and "PraPlay" (images prefixed "VP" and "PP"), and "AutoPlay" (no prefix).
  PlaylistSkin Playlist(std::string_view section) const;

  const std::vector<std::string>& HelpTexts() const { return helpTexts_; }
  const std::array<SkinRect, 8>& EqSliders() const { return eqSliders_; }
  const std::array<SkinRect, 8>& EqLabels() const { return eqLabels_; }
  const SliderColours& Colours() const { return colours_; }

  bool HasImage(std::string_view key) const { return images_.contains(key); }
  bool HasRect(std::string_view key) const { return rects_.contains(key); }

  // Filled by the skin loader only.
  void SetImage(std::string_view key, std::string path);
  void SetRect(std::string_view key, SkinRect rect);
  void AddHelpText(std::string text) { helpTexts_.push_back(std::move(text)); }
  SliderColours& MutableColours() { return colours_; }

 private:
  std::map<std::string, std::string, std::less<>> images_;
  std::map<std::string, SkinRect, std::less<>> rects_;
  std::vector<std::string> helpTexts_;
  std::array<SkinRect, 8> eqSliders_{};
  std::array<SkinRect, 8> eqLabels_{};
  SliderColours colours_;
};

}  // namespace mervo
