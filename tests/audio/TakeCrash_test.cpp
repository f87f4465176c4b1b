// A recording process killed mid-take leaves a WAV file that opens with all but its last second.
#include "core/WavFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace mervo {
namespace {

// 44100 samples per second of 16-bit mono: 88200 bytes.
constexpr uint64_t kBytesPerSecond = 44100 * 2;

std::string Output(const std::string& command) {
  // pclose as the deleter closes the pipe on every return. The command's exit status is not
  // checked, and a failed popen gives empty output.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  char line[256];
  while (pipe && fgets(line, sizeof line, pipe.get())) out += line;
  return out;
}

TEST(TakeCrashTest, AKilledTakeOpensWithAllButItsLastSecond) {
  test::TempDir dir("killed take");
  const std::string path = dir.File("PraRecord.wav");
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    setenv("MERVO_AUDIO", "virtual", 1);
    setenv("MERVO_AUDIO_IN", "tone", 1);
    // Unset so the virtual card runs in real time and the kill lands mid-take.
    unsetenv("MERVO_AUDIO_FAST");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
    execl(MERVO_SOUND_PROGRAM, "mervo-sound", "take", path.c_str(), "60", "--echo", "200,0.5",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // The virtual card records in real time: wait for a little over two and a half seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  const auto size = [&] {
    std::error_code error;
    const auto n = std::filesystem::file_size(path, error);
    return error ? 0 : n;
  };
  // 46 + 5 × 88200 / 2 = 220546 bytes: the header plus 2.5 seconds.
  while (size() < 46 + 5 * kBytesPerSecond / 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  // Death by signal shows the recorder was still running when it was killed.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the recorder ended by itself: " << status;

  const std::string bytes = test::ReadFile(path);
  // At least two seconds of sound must remain after the header.
  ASSERT_GE(bytes.size(), 46 + 2 * kBytesPerSecond);
  std::string why;
  const auto info = ParseWavHeader({bytes.begin(), bytes.end()}, bytes.size(), &why);
  ASSERT_TRUE(info) << why;
  EXPECT_EQ(info->dataOffset, 46u);
  const uint64_t held = bytes.size() - 46;
  EXPECT_LE(info->statedDataSize, held);
  // The header states no more than the file holds, and at most one second (88200 bytes) less.
  EXPECT_GE(info->statedDataSize + kBytesPerSecond, held);
  // Another program reads the same length.
  EXPECT_EQ(Output("soxi -s '" + path + "'"), std::to_string(info->statedDataSize / 2) + "\n");
  // ffprobe prints the fields in its own order, sample rate before channels, whatever order they
  // were asked for in.
  EXPECT_EQ(Output("ffprobe -v error -show_entries stream=channels,sample_rate -of csv=p=0 '" +
                path + "'"),
            "44100,1\n");
}

}  // namespace
}  // namespace mervo
