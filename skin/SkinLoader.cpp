#include "skin/SkinLoader.h"

#include "core/CIniReader.h"
#include "core/Paths.h"
#include "core/Profile.h"
#include "core/Prompts.h"
#include "core/Settings.h"
#include "skin/SkinKeys.h"

#include <array>

namespace mervo {

ParsedRect ParseSkinRect(std::string_view text) {
  std::array<std::string_view, 4> pieces;
  size_t count = 0;
  size_t start = 0;
  while (count < 4) {
    const size_t comma = text.find(',', start);
    pieces[count++] = text.substr(start, comma == std::string_view::npos ? comma : comma - start);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  ParsedRect parsed;
  parsed.rect.x = Atoi(pieces[0]);
  if (count < 4) return parsed;
  parsed.rect.y = Atoi(pieces[1]);
  parsed.rect.width = Atoi(pieces[2]);
  parsed.rect.height = Atoi(pieces[3]);
  parsed.ok = true;
  return parsed;
}

namespace {

void ReadSliderColours(const CIniReader& skinFile, SliderColours& colours) {
  // The original skin format has no blue key for the pressed thumb colour. A skin may give one
  // as ThClPreB; without it the pressed thumb takes the blue of the hover colour, so that a
  // skin drawn for the original format gets a pressed colour near its hover colour instead of
  // an arbitrary tint.
  for (size_t i = 0; i < std::size(kSliderColourKeys); ++i) {
    const int fallback = kSliderColourKeys[i] == "ThClPreB" ? colours.thumbOver[2] : -1;
    skinFile.ReadInt(kSliderColourSection, kSliderColourKeys[i], colours.Component(i), fallback);
  }
}

struct ChosenSkin {
  int number = 0;
  std::string file;  // empty when the index names no skin file that exists
};

ChosenSkin ChooseSkin(const std::string& programDir) {
  const CIniReader index(ResolvePath(programDir, kSkinIndexFileName));
  ChosenSkin chosen;
  index.ReadInt(kSkinIndexSection, "Insert", chosen.number, 0);
  if (chosen.number < 1) return chosen;
  std::string skinFileName;
  index.ReadString(kSkinIndexSection, "Path" + std::to_string(chosen.number), skinFileName);
  const std::string skinFile = ResolvePath(programDir, skinFileName);
  if (!skinFileName.empty() && PathExists(skinFile)) chosen.file = skinFile;
  return chosen;
}

// Reads the image and rectangle keys; false when a rectangle failed (after the message).
bool ReadSkinFile(const CIniReader& skinFile, const std::string& imageFolder, SkinTable& table,
                  Prompts& prompts) {
  std::string text;
  for (const SkinKey& key : SkinKeys()) {
    skinFile.ReadString(key.section, key.name, text);
    if (KindOfSkinKey(key.name) == SkinKeyKind::kImage) {
      table.SetImage(key.name, ResolvePath(imageFolder, text));
      continue;
    }
    const ParsedRect parsed = ParseSkinRect(text);
    table.SetRect(key.name, parsed.rect);
    if (!parsed.ok) {
      prompts.ShowMessage(kSkinSettingsError);
      return false;
    }
  }
  ReadSliderColours(skinFile, table.MutableColours());
  return true;
}

}  // namespace

SkinTable LoadSkin(const std::string& programDir, Prompts& prompts) {
  SkinTable table;
  const ChosenSkin skin = ChooseSkin(programDir);
  if (skin.file.empty()) return table;
  const std::string imageFolder =
      ResolvePath(programDir, "image\\Skin" + std::to_string(skin.number));
  if (!ReadSkinFile(CIniReader(skin.file), imageFolder, table, prompts)) return table;

  const CIniReader config(ResolvePath(programDir, kConfigFileName));
  std::string help;
  for (int i = 1; i <= kHelpTextCount; ++i) {
    config.ReadString(kHelpSection, "help" + std::to_string(i), help);
    table.AddHelpText(help.empty() ? std::string(kEmptyHelpText) : help);
  }
  return table;
}

SliderColours ReadSkinColours(const std::string& programDir) {
  SliderColours colours;
  const ChosenSkin skin = ChooseSkin(programDir);
  if (!skin.file.empty()) ReadSliderColours(CIniReader(skin.file), colours);
  return colours;
}

}  // namespace mervo
