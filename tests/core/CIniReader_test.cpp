/*
 * Checks how CIniReader reads a skin file: section and key names match without regard to letter
 * case, strings come back trimmed, cut to 399 characters and reported by their length, and
 * integers go through atoi, so only a missing key or file leaves the default.
 */
#include "core/CIniReader.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace mervo {
namespace {

TEST(CIniReader, ReadsStringsCutAt399Characters) {
  test::TempDir dir("reader");
  test::WriteFile(dir.File("skin.ini"),
                  "[Main]\nMain= bk.bmp \nLong=" + std::string(500, 'a') + "\n");
  const CIniReader reader(dir.File("skin.ini"));
  std::string out = "old";
  // " bk.bmp " is trimmed to six characters, and that length is also the return value.
  EXPECT_EQ(reader.ReadString("main", "MAIN", out), 6);
  EXPECT_EQ(out, "bk.bmp");
  EXPECT_EQ(reader.ReadString("Main", "Long", out), 399);
  EXPECT_EQ(out, std::string(399, 'a'));
  // A missing key returns 0 and empties the output instead of leaving the previous string in it.
  EXPECT_EQ(reader.ReadString("Main", "Missing", out), 0);
  EXPECT_EQ(out, "");
}

TEST(CIniReader, ReadIntUsesAtoiSoPresentButEmptyIsZero) {
  test::TempDir dir("reader");
  test::WriteFile(dir.File("skin.ini"), "[ProSld]\nEmpty=\nRed=200\nJunk=1x2\n");
  const CIniReader reader(dir.File("skin.ini"));
  int value = 99;
  reader.ReadInt("ProSld", "Empty", value, -1);
  EXPECT_EQ(value, 0);
  // Only a missing key returns 2 and stores the default; "Empty=" above stored 0.
  EXPECT_EQ(reader.ReadInt("ProSld", "Missing", value, -1), 2);
  EXPECT_EQ(value, -1);
  reader.ReadInt("prosld", "red", value, -1);
  EXPECT_EQ(value, 200);
  reader.ReadInt("ProSld", "Junk", value, -1);
  // atoi stops at the 'x', so "1x2" reads as 1.
  EXPECT_EQ(value, 1);
  const CIniReader absent(dir.File("absent.ini"));
  absent.ReadInt("ProSld", "Red", value, -1);
  EXPECT_EQ(value, -1);
}

}  // namespace
}  // namespace mervo
