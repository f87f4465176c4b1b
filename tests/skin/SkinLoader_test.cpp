/*
 * Tests ParseSkinRect, LoadSkin and ReadSkinColours against skin files written into a temporary
 * program directory. The fixture writes an index and a skin file generated from SkinKeys with a
 * valid default for every key, so each test overrides or drops just the keys it cares about.
 * ScriptedPrompts records any message. The tests show that only a bad rectangle produces one, and
 * that loading stops at that key, leaving every later key, the help texts and the colours unread.
 */
#include "skin/SkinLoader.h"

#include "skin/SkinKeys.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>

namespace mervo {
namespace {

using test::WriteFile;

// Fields are split on commas and read like atoi: a leading space is skipped, an empty field gives
// 0 and "7px" gives 7. Fields past the fourth are ignored. Fewer than four fields fails, and
// "10,20,300" shows that only the first number is kept then.
TEST(ParseSkinRect, FollowsAtoiAndTheCommaRules) {
  struct Case {
    const char* text;
    SkinRect rect;
    bool ok;
  };
  const Case cases[] = {
      {"10,20,300,40", {10, 20, 300, 40}, true},
      {"10, 20,300,40,99", {10, 20, 300, 40}, true},
      {" 5,6,7,8", {5, 6, 7, 8}, true},
      {"-5,,7px,8", {-5, 0, 7, 8}, true},
      {"10,20,300", {10, 0, 0, 0}, false},
      {"", {0, 0, 0, 0}, false},
      {"abc", {0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    const ParsedRect parsed = ParseSkinRect(c.text);
    EXPECT_EQ(parsed.ok, c.ok) << c.text;
    EXPECT_EQ(parsed.rect, c.rect) << c.text;
  }
}

// A program directory with an index, a skin file holding every key, and a config.ini.
class SkinLoaderTest : public ::testing::Test {
 protected:
  void WriteIndex(const std::string& text) { WriteFile(dir_.File("SkinSeting.ini"), text); }

  // Every key with a value of its kind; `overrides` replace or (with an empty optional) drop
  // values; `cut` stops the file before that key.
  void WriteSkin(const std::string& name,
                 const std::map<std::string, std::optional<std::string>>& overrides = {},
                 const std::string& tail = "[ProSld]\nProBkColorR=10\nThClOverB=77\n") {
    // SkinKeys lists keys grouped by section, so a new [section] header is written each time the
    // section changes.
    std::string text;
    std::string section;
    for (const SkinKey& key : SkinKeys()) {
      if (key.section != section) {
        section = key.section;
        text += "[" + section + "]\n";
      }
      // By default rectangles get "1,2,3,4" and images get "<key>.bmp", for example "Main.bmp".
      std::optional<std::string> value = KindOfSkinKey(key.name) == SkinKeyKind::kRect
                                             ? "1,2,3,4"
                                             : std::string(key.name) + ".bmp";
      if (auto it = overrides.find(std::string(key.name)); it != overrides.end()) value = it->second;
      // An override holding nullopt leaves the key out entirely, while an empty string still
      // writes "key=" with no value.
      if (value) text += std::string(key.name) + "=" + *value + "\n";
    }
    // The default tail sets only one background channel and one pressed-thumb channel, so every
    // other colour reads as missing.
    WriteFile(dir_.File(name), text + tail);
  }

  SkinTable Load() { return LoadSkin(dir_.Path(), prompts_); }

  // The folder name holds a space and non-ASCII characters, so loading is exercised on such a
  // path.
  test::TempDir dir_{"skin dir 皮肤"};
  test::ScriptedPrompts prompts_;
};

TEST_F(SkinLoaderTest, LoadsImagesRectanglesColoursAndHelpTexts) {
  // Insert=2 selects Path2, which is written with a backslash and still resolves to
  // skins/Blue.ini. Images are then looked up under image/Skin2, as the expectations below show.
  WriteIndex("[Path]\nInsert=2\nPath2=skins\\Blue.ini\n");
  ASSERT_EQ(::mkdir(dir_.File("skins").c_str(), 0755), 0);
  WriteSkin("skins/Blue.ini", {{"Main", "bk.bmp"}, {"srPraRecPlayBtn", "10, 20,300,40,99"},
                               {"srEQ3", "7,8,9,10"}, {"srEQ8ST", "1,1,1,1"}});
  // The help file is GBK-encoded. help2 is empty and help3 and help5 to help9 are absent, and each
  // of those becomes "help:".
  WriteFile(dir_.File("config.ini"), test::Gbk("[HelpSet]\nhelp1=首页\nhelp2=\nhelp4=four\n"));

  const SkinTable skin = Load();
  EXPECT_TRUE(prompts_.Asked().empty());
  EXPECT_EQ(skin.Image("Main"), dir_.File("image/Skin2/bk.bmp"));
  EXPECT_EQ(skin.Image("PPPlayBtnDown"), dir_.File("image/Skin2/PPPlayBtnDown.bmp"));
  EXPECT_EQ(skin.Rect("srPraRecPlayBtn"), (SkinRect{10, 20, 300, 40}));
  // The EQ arrays are zero-based: srEQ3 lands at index 2 and srEQ8ST at label index 7.
  EXPECT_EQ(skin.EqSliders()[2], (SkinRect{7, 8, 9, 10}));
  EXPECT_EQ(skin.EqLabels()[7], (SkinRect{1, 1, 1, 1}));
  EXPECT_EQ(skin.EqSliders()[0], (SkinRect{1, 2, 3, 4}));
  EXPECT_EQ(skin.HelpTexts(),
            (std::vector<std::string>{"首页", "help:", "help:", "four", "help:", "help:", "help:",
                                      "help:", "help:"}));

  // A missing colour reads -1; the pressed thumb's blue follows the hover blue.
  const SliderColours& colours = skin.Colours();
  EXPECT_EQ(colours.background[0], 10);
  EXPECT_EQ(colours.background[1], -1);
  // ThClOverB, not a key of its own, supplies the pressed thumb's blue.
  EXPECT_EQ(colours.thumbPressed[2], 77);
}

// The folder, file, section and key names here all differ in case from the ones written, yet
// image/Skin1/main.bmp still resolves to IMAGE/skin1/MAIN.BMP.
TEST_F(SkinLoaderTest, ImageFolderIsMatchedWithoutRegardToCase) {
  ASSERT_EQ(::mkdir(dir_.File("IMAGE").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(dir_.File("IMAGE/skin1").c_str(), 0755), 0);
  WriteFile(dir_.File("IMAGE/skin1/MAIN.BMP"), "BM");
  WriteIndex("[path]\ninsert=1\npath1=SKIN.INI\n");
  WriteSkin("skin.ini", {{"Main", "main.bmp"}});
  EXPECT_EQ(Load().Image("Main"), dir_.File("IMAGE/skin1/MAIN.BMP"));
}

// The indexes tried have a missing, zero or negative Insert, name no file or a missing file, or
// are not an INI file at all. Insert=0 fails even when Path0 exists, so numbering starts at 1.
TEST_F(SkinLoaderTest, MissingIndexNumberOrSkinFileLeavesTheTableEmptyWithoutAMessage) {
  WriteSkin("skin.ini");
  for (const char* index : {"", "[Path]\nPath1=skin.ini\n", "[Path]\nInsert=0\nPath0=skin.ini\n",
                            "[Path]\nInsert=-1\n", "[Path]\nInsert=1\nPath1=gone.ini\n",
                            "[Path]\nInsert=1\n", "\x01\x02\xFF\xFE[Path\n"}) {
    WriteIndex(index);
    const SkinTable skin = Load();
    EXPECT_EQ(skin.Image("Main"), "") << index;
    EXPECT_TRUE(skin.HelpTexts().empty()) << index;
  }
  EXPECT_TRUE(prompts_.Asked().empty());
}

// Start-up reads the colours before anything else and shows no message for a broken skin.
TEST_F(SkinLoaderTest, ColoursAloneAreReadFromTheChosenSkinWithoutAMessage) {
  WriteIndex("[Path]\nInsert=1\nPath1=skin.ini\n");
  WriteSkin("skin.ini", {{"srMain", "broken"}});
  // Only the colour section is read, so the broken srMain has no effect here.
  const SliderColours colours = ReadSkinColours(dir_.Path());
  EXPECT_EQ(colours.background[0], 10);
  EXPECT_EQ(colours.background[1], -1);
  EXPECT_EQ(colours.thumbPressed[2], 77);
  WriteIndex("[Path]\nInsert=1\nPath1=gone.ini\n");
  // When the named skin file is missing, every colour stays at -1.
  EXPECT_EQ(ReadSkinColours(dir_.Path()).background[0], -1);
  EXPECT_TRUE(prompts_.Asked().empty());
}

TEST_F(SkinLoaderTest, BadRectangleShowsTheMessageOnceAndStopsThere) {
  WriteIndex("[Path]\nInsert=1\nPath1=skin.ini\n");
  WriteFile(dir_.File("config.ini"), "[HelpSet]\nhelp1=x\n");
  // There are three ways to spoil srMain: an empty value, an absent key, and too few numbers.
  const std::map<std::string, std::map<std::string, std::optional<std::string>>> cases = {
      {"srMain empty", {{"srMain", ""}}},
      {"srMain missing", {{"srMain", std::nullopt}}},
      {"three numbers", {{"srMain", "9,1,2"}}},
  };
  for (const auto& [name, overrides] : cases) {
    // Each case gets fresh prompts, so the message count belongs to a single load.
    test::ScriptedPrompts prompts;
    WriteSkin("skin.ini", overrides);
    const SkinTable skin = LoadSkin(dir_.Path(), prompts);
    EXPECT_EQ(prompts.Messages(), (std::vector<std::string>{"界面设置出错！"})) << name;
    // Images listed before srMain keep their paths, while srMoveMain and ExitBtnNorm, listed after
    // it, stay empty. The help texts and colours are never reached.
    EXPECT_EQ(skin.Image("Main"), dir_.File("image/Skin1/Main.bmp")) << name;
    EXPECT_EQ(skin.Rect("srMain").width, 0) << name;
    EXPECT_EQ(skin.Rect("srMoveMain"), SkinRect{}) << name;
    EXPECT_EQ(skin.Image("ExitBtnNorm"), "") << name;
    EXPECT_TRUE(skin.HelpTexts().empty()) << name;
    EXPECT_EQ(skin.Colours().background[0], -1) << name;
  }
  // "the first number is stored even then"
  test::ScriptedPrompts prompts;
  WriteSkin("skin.ini", {{"srMain", "9,1,2"}});
  EXPECT_EQ(LoadSkin(dir_.Path(), prompts).Rect("srMain"), (SkinRect{9, 0, 0, 0}));
}

TEST_F(SkinLoaderTest, TruncatedSkinFileStopsAtTheFirstMissingRectangle) {
  WriteIndex("[Path]\nInsert=1\nPath1=skin.ini\n");
  WriteSkin("skin.ini");
  std::string text = test::ReadFile(dir_.File("skin.ini"));
  // Cutting the file just before srAutoPlayListBox removes that key and every key after it.
  text.resize(text.find("srAutoPlayListBox"));
  WriteFile(dir_.File("skin.ini"), text);
  const SkinTable skin = Load();
  EXPECT_EQ(prompts_.Messages().size(), 1u);
  // The rectangle before the cut keeps its value, while AddBZBtnNorm after it stays empty, and
  // only one message is shown.
  EXPECT_EQ(skin.Rect("srAutoPlayAddListBtn"), (SkinRect{1, 2, 3, 4}));
  EXPECT_EQ(skin.Image("AddBZBtnNorm"), "");
}

TEST_F(SkinLoaderTest, MissingImageKeyBecomesTheImageFolder) {
  WriteIndex("[Path]\nInsert=1\nPath1=skin.ini\n");
  WriteSkin("skin.ini", {{"HeadView", std::nullopt}});
  const SkinTable skin = Load();
  EXPECT_TRUE(prompts_.Asked().empty());
  // A missing image key resolves to the image folder itself without a message, and loading carries
  // on, still producing nine help texts even though no config.ini exists.
  EXPECT_EQ(skin.Image("HeadView"), dir_.File("image/Skin1"));
  EXPECT_EQ(skin.HelpTexts().size(), 9u);
}

}  // namespace
}  // namespace mervo
