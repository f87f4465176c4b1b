/*
 * Checks that ResolvePath maps a stored relative name, written with backslashes or slashes and in
 * any letter case, onto the file that exists under the program directory, while parts that do not
 * exist yet keep the case they were given; each test runs under three directory names.
 */
#include "core/Paths.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace mervo {
namespace {

using test::ReadFile;
using test::WriteFile;

// Program directories with spaces and Chinese must work unchanged.
class PathsTest : public ::testing::TestWithParam<const char*> {
 protected:
  // The parameter names the temporary program directory, so spaces and non-ASCII text in it must
  // pass through untouched.
  test::TempDir dir_{GetParam()};
};

TEST_P(PathsTest, EveryLetterCaseReachesTheOneFile) {
  ASSERT_EQ(::mkdir(dir_.File("video").c_str(), 0755), 0);
  WriteFile(dir_.File("video/Record.wmv"), "clip");
  // A leading "\\" or ".\\" is dropped and each separator becomes '/', whatever the case of the
  // parts.
  for (const char* name :
       {"\\VIDEO\\RECORD.WMV", ".\\VIDEO\\Record.WMV", "\\video\\Record.wmv", "video/record.WMV"}) {
    const std::string path = ResolvePath(dir_.Path(), name);
    EXPECT_EQ(path, dir_.File("video/Record.wmv")) << name;
    EXPECT_EQ(ReadFile(path), "clip") << name;
  }
}

TEST_P(PathsTest, NewFilesKeepTheCaseTheyWereGiven) {
  ASSERT_EQ(::mkdir(dir_.File("audio").c_str(), 0755), 0);
  // The existing "audio" folder takes its on-disk case, while the file that does not exist keeps
  // "record_Left".
  EXPECT_EQ(ResolvePath(dir_.Path(), "\\AUDIO\\record_Left.wav"),
            dir_.File("audio/record_Left.wav"));
  EXPECT_EQ(ResolvePath(dir_.Path(), "\\Missing\\Sub\\x.TXT"), dir_.File("Missing/Sub/x.TXT"));
  // An empty name resolves to the directory itself.
  EXPECT_EQ(ResolvePath(dir_.Path(), ""), dir_.Path());
}

TEST_P(PathsTest, AnExactNameWinsOverOneDifferingInCase) {
  WriteFile(dir_.File("record.wav"), "lower");
  WriteFile(dir_.File("Record.wav"), "upper");
  EXPECT_EQ(ResolvePath(dir_.Path(), "record.wav"), dir_.File("record.wav"));
  EXPECT_EQ(ResolvePath(dir_.Path(), "Record.wav"), dir_.File("Record.wav"));
  // With no exact match among the two candidates, "Record.wav" is picked: it sorts before
  // "record.wav" because 'R' comes before 'r' in byte order.
  EXPECT_EQ(ResolvePath(dir_.Path(), "RECORD.WAV"), dir_.File("Record.wav"));  // first by name
}

INSTANTIATE_TEST_SUITE_P(ProgramDirectories, PathsTest,
                         ::testing::Values("plain", "with spaces", "音乐 程序"));

}  // namespace
}  // namespace mervo
