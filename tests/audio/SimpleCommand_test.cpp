// mervo-sound simple records through the simple engine into the files the simple page writes.
#include "core/WavFile.h"
#include "Mp3Checks.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace mervo {
namespace {

std::string Command(const std::string& dir, const std::string& option) {
  // Uses the virtual card with the tone input and MERVO_AUDIO_FAST set, asking for half a second.
  // Standard error is dropped, so only the exit status and the files are checked.
  return "MERVO_AUDIO=virtual MERVO_AUDIO_IN=tone MERVO_AUDIO_FAST=1 QT_QPA_PLATFORM=offscreen '" +
         std::string(MERVO_SOUND_PROGRAM) + "' simple '" + dir + "' 0.5 " + option +
         " 2>/dev/null";
}

std::set<std::string> FilesIn(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.insert(entry.path().filename().string());
  return names;
}

TEST(SimpleCommandTest, EachChannelOptionGivesThePagesFilesWithHalfASecondEach) {
  struct Case {
    std::string option;
    std::set<std::string> files;
    uint16_t channels;
  };
  const Case cases[] = {
      {"", {"record.wav", "record.mp3"}, 1},
      {"--stereo", {"record.wav", "record.mp3"}, 2},
      {"--split-left", {"record_Left.wav", "record_Left.mp3"}, 1},
      {"--split-right", {"record_right.wav", "record_right.mp3"}, 1},
      {"--split-both",
       {"record_Left.wav", "record_Left.mp3", "record_right.wav", "record_right.mp3"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    // Each case gets a fresh folder. Its name holds a space and non-ASCII characters, which the
    // command's quoting must carry through.
    test::TempDir dir("simple 命令");
    test::Run(Command(dir.Path(), c.option));
    // The sets must be equal, so any extra or missing file fails the case.
    ASSERT_EQ(FilesIn(dir.Path()), c.files);
    for (const std::string& name : c.files) {
      SCOPED_TRACE(name);
      const std::string path = dir.File(name);
      if (name.ends_with(".mp3")) {
        // For MP3s only the channel count is checked; at() throws if ffprobe reported no channels
        // field.
        EXPECT_EQ(test::Probe(path).at("channels"), std::to_string(c.channels));
        continue;
      }
      WavReader reader;
      ASSERT_TRUE(reader.Open(path)) << reader.Error();
      EXPECT_EQ(reader.Info().format.channels, c.channels);
      // Whole capture buffers, at least the time asked for and less than a buffer more.
      const double seconds = static_cast<double>(reader.Info().dataSize) /
                             reader.Info().format.BytesPerSecond();
      EXPECT_GE(seconds, 0.5);
      EXPECT_LT(seconds, 0.55);
    }
  }
}

TEST(SimpleCommandTest, AMissingFolderOrAnUnknownOptionFailsWithoutFiles) {
  test::TempDir dir;
  const std::string missing = dir.File("missing");
  // std::system returns a wait status, so 1 << 8 means exit code 1 here, and 2 << 8 means exit
  // code 2 for the unknown option.
  EXPECT_EQ(std::system((Command(missing, "--split-both") + " >/dev/null").c_str()), 1 << 8);
  // The failed command does not create the missing folder.
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_EQ(std::system((Command(dir.Path(), "--split") + " >/dev/null").c_str()), 2 << 8);
  // Nor does the unknown option leave anything in the existing folder.
  EXPECT_TRUE(FilesIn(dir.Path()).empty());
}

}  // namespace
}  // namespace mervo
