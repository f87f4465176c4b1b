/*
 * Checks the shape of the skin key list and that SkinTable::Playlist assembles each playlist page
 * from that page's own keys. Key names are compared after lower-casing, so two keys differing only
 * in case count as a duplicate. The per-section counts pin down exactly how many keys each section
 * holds.
 */
#include "skin/SkinTable.h"

#include "skin/SkinKeys.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace mervo {
namespace {

TEST(SkinKeys, EachSectionHasItsKeysOnce) {
  std::map<std::string_view, int> perSection;
  std::set<std::string> names;
  for (const SkinKey& key : SkinKeys()) {
    ++perSection[key.section];
    std::string lower(key.name);
    // Casting to unsigned char first keeps std::tolower defined for bytes above 127.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(names.insert(lower).second) << key.name;
  }
  // Adding, removing or moving a key changes these counts.
  const std::map<std::string_view, int> expected = {
      {"Main", 51},     {"Auto", 6},   {"AutoPlay", 32}, {"AutoRecord", 31}, {"Video", 5},
      {"VideoPlay", 33}, {"VideoRec", 28}, {"Head", 22}, {"ToSvr", 24},      {"Login", 17},
      {"PraTool", 5},   {"PraPlay", 33}, {"PraRecord", 99}};
  EXPECT_EQ(perSection, expected);
}

// Each page draws on its own key set. PraPlay uses "PP" images and "srPraPlay" rectangles,
// VideoPlay uses "VP" images and "srVideoPlay" rectangles, and AutoPlay uses unprefixed images and
// "srAutoPlay" rectangles. Each page's background is the image keyed by the section name.
TEST(SkinTable, PlaylistBlocksComeFromTheirOwnSection) {
  SkinTable skin;
  skin.SetImage("PraPlay", "/p/bg.bmp");
  skin.SetImage("PPPlayBtnNorm", "/p/play.bmp");
  skin.SetImage("VPPlayBtnNorm", "/v/play.bmp");
  skin.SetImage("PlayBtnNorm", "/a/play.bmp");
  skin.SetImage("AutoPlay", "/a/bg.bmp");
  skin.SetRect("srPraPlaySldPlay", {1, 2, 3, 4});
  skin.SetRect("srVideoPlayListBox", {5, 6, 7, 8});
  skin.SetRect("srAutoPlayPlayBtn", {9, 9, 9, 9});

  const PlaylistSkin pra = skin.Playlist("PraPlay");
  EXPECT_EQ(pra.background, "/p/bg.bmp");
  EXPECT_EQ(pra.play.normal, "/p/play.bmp");
  EXPECT_EQ(pra.positionSlider, (SkinRect{1, 2, 3, 4}));
  const PlaylistSkin video = skin.Playlist("VideoPlay");
  EXPECT_EQ(video.play.normal, "/v/play.bmp");
  EXPECT_EQ(video.listBox, (SkinRect{5, 6, 7, 8}));
  const PlaylistSkin audio = skin.Playlist("AutoPlay");
  EXPECT_EQ(audio.background, "/a/bg.bmp");
  EXPECT_EQ(audio.play.normal, "/a/play.bmp");
  EXPECT_EQ(audio.play.rect, (SkinRect{9, 9, 9, 9}));
}

}  // namespace
}  // namespace mervo
