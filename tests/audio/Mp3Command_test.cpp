// mervo-sound mp3 converts only what the encoder can take as it is, and says why it refuses.
#include "core/WavFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace mervo {
namespace {

struct ToolRun {
  int exitCode;
  std::string errors;
};

ToolRun ConvertWithTool(const test::TempDir& dir, const std::string& in) {
  const std::string command = "QT_QPA_PLATFORM=offscreen '" + std::string(MERVO_SOUND_PROGRAM) +
                              "' mp3 '" + dir.File(in) + "' '" + dir.File("out.mp3") + "' >'" +
                              dir.File("out.txt") + "' 2>'" + dir.File("err.txt") + "'";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, test::ReadFile(dir.File("err.txt"))};
}

// A header whose fields are written as given, followed by `held` bytes of sound.
void WriteHeader(const std::string& path, uint32_t rate, uint32_t stated, size_t held) {
  std::vector<uint8_t> bytes = MakeWavHeader(PcmFormat{1, 44100, 16}, stated, 16);
  for (int i = 0; i < 4; ++i) bytes[24 + i] = static_cast<uint8_t>(rate >> (8 * i));
  bytes.resize(bytes.size() + held, 0x10);
  test::WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

TEST(Mp3Command, RefusesRatesAndFilesTheEncoderCannotTakeFaithfully) {
  test::TempDir dir("mp3 command");
  struct Case {
    const char* name;
    uint32_t rate;
    uint32_t stated;
    size_t held;
    const char* mentions;
  };
  const Case cases[] = {
      {"zero.wav", 0, 4410, 4410, "rate"},
      {"huge.wav", 4000000000u, 4410, 4410, "4000000000 Hz"},
      {"all-ones.wav", 0xFFFFFFFFu, 4410, 4410, "4294967295 Hz"},
      {"odd.wav", 44000, 4410, 4410, "44000 Hz"},
      {"empty.wav", 44100, 88200, 0, "no sound"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteHeader(dir.File(c.name), c.rate, c.stated, c.held);
    const ToolRun run = ConvertWithTool(dir, c.name);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.errors.find(c.mentions), std::string::npos) << run.errors;
    EXPECT_EQ(test::ReadFile(dir.File("out.txt")).find("Converted"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.mp3")));
  }

  // A take cut off by a crash states more than it holds and still converts.
  WriteHeader(dir.File("cut.wav"), 22050, 1000000, 44100);
  const ToolRun cut = ConvertWithTool(dir, "cut.wav");
  EXPECT_EQ(cut.exitCode, 0) << cut.errors;
  EXPECT_NE(test::ReadFile(dir.File("out.txt")).find("Converted"), std::string::npos);
  EXPECT_GT(std::filesystem::file_size(dir.File("out.mp3")), 1000u);
}

}  // namespace
}  // namespace mervo
