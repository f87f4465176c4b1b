#pragma once

#include <span>
#include <string_view>

namespace mervo {

struct SkinKey {
  std::string_view section;
  std::string_view name;
};

// Keys whose name begins with "sr" are rectangles; all others in SkinKeys() are images.
enum class SkinKeyKind { kImage, kRect };

// The image and rectangle keys of the skin file in reading order; each name occurs once.
std::span<const SkinKey> SkinKeys();
SkinKeyKind KindOfSkinKey(std::string_view key);

// Section of the slider colours and their keys in table order. The pressed ("pre") thumb colour
// has no blue key of the original skin format; see SkinLoader.cpp.
inline constexpr std::string_view kSliderColourSection = "ProSld";
inline constexpr std::string_view kSliderColourKeys[] = {
    "ProBkColorR",       "ProBkColorG",       "ProBkColorB",      "ThClOverR", "ThClOverG",
    "ThClOverB",         "ThClOutR",          "ThClOutG",         "ThClOutB",  "ThClPreR",
    "ThClPreG",          "ThClPreB",          "ProgressBarColorR", "ProgressBarColorG",
    "ProgressBarColorB"};

// The skin index next to the program and its one section.
inline constexpr std::string_view kSkinIndexFileName = "SkinSeting.ini";
inline constexpr std::string_view kSkinIndexSection = "Path";

// The help-line texts, from config.ini.
inline constexpr std::string_view kHelpSection = "HelpSet";
inline constexpr int kHelpTextCount = 9;
inline constexpr std::string_view kEmptyHelpText = "help:";

inline constexpr int kEqBandCount = 8;

}  // namespace mervo
