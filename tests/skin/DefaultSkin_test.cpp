/*
 * Checks the skin the build put in the program directory from end to end. LoadSkin must load it
 * without asking anything. The test then rereads the index and the chosen skin file itself, to
 * confirm that every listed key has a value, that each rectangle parses, that each image is a
 * readable BMP, that every slider colour lies in 0..255 and that all nine help texts are filled.
 */
#include "skin/SkinLoader.h"

#include "core/CIniReader.h"
#include "core/Paths.h"
#include "skin/SkinKeys.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>

namespace mervo {
namespace {

// The skin the build drew into the program directory.
TEST(DefaultSkin, EveryKeyHasAValueAndEveryImageLoads) {
  const std::string programDir = MERVO_PROGRAM_DIR;
  test::ScriptedPrompts prompts;
  const SkinTable skin = LoadSkin(programDir, prompts);
  EXPECT_TRUE(prompts.Asked().empty());

  // The index's Insert number picks which PathN entry names the skin file; for example, Insert=2
  // reads Path2.
  const CIniReader index(ResolvePath(programDir, kSkinIndexFileName));
  int number = 0;
  // A default of 0 makes a missing Insert fail the assertion below instead of reading Path0.
  index.ReadInt(kSkinIndexSection, "Insert", number, 0);
  ASSERT_GE(number, 1);
  std::string skinFileName;
  index.ReadString(kSkinIndexSection, "Path" + std::to_string(number), skinFileName);
  const CIniReader skinFile(ResolvePath(programDir, skinFileName));

  std::string raw;
  for (const SkinKey& key : SkinKeys()) {
    // A positive return is taken to mean the key is present with some text.
    EXPECT_GT(skinFile.ReadString(key.section, key.name, raw), 0) << key.name;
    // Rectangle keys are only checked for parsing; every other key is an image whose path LoadSkin
    // resolved.
    if (KindOfSkinKey(key.name) == SkinKeyKind::kRect) {
      EXPECT_TRUE(ParseSkinRect(raw).ok) << key.name;
      continue;
    }
    const QString path = QString::fromStdString(skin.Image(key.name));
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), "bmp") << key.name;
    const QImage image = reader.read();
    EXPECT_FALSE(image.isNull()) << key.name << ": " << path.toStdString();
  }
  for (std::string_view key : kSliderColourKeys) {
    int value = -1;
    // A default of -1 makes a missing colour key fail the lower bound.
    skinFile.ReadInt(kSliderColourSection, key, value, -1);
    EXPECT_GE(value, 0) << key;
    EXPECT_LE(value, 255) << key;
  }
  ASSERT_EQ(skin.HelpTexts().size(), 9u);
  for (const std::string& help : skin.HelpTexts()) EXPECT_NE(help, kEmptyHelpText);
}

}  // namespace
}  // namespace mervo
