// mervo-sound on a sound server of the test's own: recording the microphone, a simple take that
// holds the singer over the accompaniment, and a take whose server dies.
#include "core/WavFile.h"
#include "support/PulseDaemon.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace mervo {
namespace {

// Runs mervo-sound with `args` on the server; its stderr goes to `errors` when given.
pid_t StartSound(const std::vector<std::string>& args, const std::string& errors = "/dev/null") {
  // fork returns the child's id to the parent, or -1 on failure, and that value is passed back as
  // it is; everything below runs only in the child.
  const pid_t child = fork();
  if (child != 0) return child;
  setenv("MERVO_AUDIO", "pulse", 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Exit code 126 here and 127 after execv let Wait's caller tell a failed redirection from a
  // failed start.
  if (!freopen("/dev/null", "w", stdout) || !freopen(errors.c_str(), "w", stderr)) _exit(126);
  // argv[0] is the program's name. The pointers stay valid because the child keeps its copy of
  // `args` until execv replaces it.
  std::vector<char*> argv{const_cast<char*>("mervo-sound")};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execv(MERVO_SOUND_PROGRAM, argv.data());
  _exit(127);
}

// The exit status of `child`, or -1 when it has not ended within `seconds`.
int Wait(pid_t child, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  // Polls every 20 ms without blocking; waitpid returns 0 while the child still runs.
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      // The killed child is reaped so it does not linger as a zombie. A timeout and a death by
      // signal both give -1.
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<int16_t> ReadSamples(const std::string& path, WavInfo* info) {
  WavReader reader;
  EXPECT_TRUE(reader.Open(path)) << reader.Error();
  *info = reader.Info();
  // The vector is sized from the header's data size, then cut to what Read returned, so a short
  // file yields fewer samples.
  std::vector<int16_t> samples(info->dataSize / 2);
  samples.resize(reader.Read(samples.data(), samples.size() * 2) / 2);
  return samples;
}

void WriteTone(const std::string& path, double hz, double seconds) {
  const PcmFormat format{2, 44100, 16};
  std::vector<int16_t> samples(static_cast<size_t>(seconds * 44100) * 2);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(8192 * std::sin(2 * M_PI * hz * (i / 2) / 44100.0));
  WavWriter writer;
  ASSERT_TRUE(writer.Open(path, format)) << writer.Error();
  ASSERT_TRUE(writer.Write(samples.data(), samples.size() * 2));
  ASSERT_TRUE(writer.Finalize());
}

class PulseCommandsTest : public ::testing::Test {
 protected:
  // Declared before dir_, so it is constructed first and destroyed last.
  test::PulseDaemon daemon_;
  test::TempDir dir_{"pulse commands"};
};

TEST_F(PulseCommandsTest, RecordTakesTheMicrophonesTone) {
  MERVO_REQUIRE_PULSE(daemon_);
  const std::string path = dir_.File("mic.wav");
  ASSERT_EQ(Wait(StartSound({"record", path, "1"}), 20), 0);
  WavInfo info;
  const std::vector<int16_t> samples = ReadSamples(path, &info);
  EXPECT_EQ(info.format.channels, 2);
  // One second of 16-bit stereo at 44100 Hz gives exactly 2 × 44100 samples.
  EXPECT_EQ(samples.size(), 2u * 44100);
  EXPECT_GT(test::ToneAmplitude(samples.data(), samples.size() / 2, 2, 44100, 440), 0.3);
}

TEST_F(PulseCommandsTest, ASimpleTakeOnTheDefaultLineHoldsTheSingerOverTheAccompaniment) {
  MERVO_REQUIRE_PULSE(daemon_);
  const std::string accompaniment = dir_.File("accompaniment.wav");
  WriteTone(accompaniment, 1000, 6);
  const pid_t player = StartSound({"play", accompaniment});
  // A pause so the accompaniment is already playing when the take starts.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string errors = dir_.File("simple.err");
  EXPECT_EQ(Wait(StartSound({"simple", dir_.Path(), "2", "--microphone"}, errors), 30), 0)
      << test::ReadFile(errors);
  EXPECT_EQ(Wait(player, 30), 0);
  EXPECT_EQ(daemon_.Pactl("list short modules").find("module-loopback"), std::string::npos)
      << "the loopback went with the program";

  WavInfo info;
  const std::vector<int16_t> samples = ReadSamples(dir_.File("record.wav"), &info);
  ASSERT_GE(samples.size(), 44100u * 2);
  // Past the loopback's start: the accompaniment at a quarter of full scale, the microphone's
  // sine at half of it, both through the speakers' monitor. A busy machine costs the loopback
  // some dropouts, so only presence is asked for: an absent tone measures below 0.01.
  const int16_t* after = samples.data() + 22050;
  const size_t count = samples.size() - 22050;
  EXPECT_GT(test::ToneAmplitude(after, count, 1, 44100, 1000), 0.05);
  EXPECT_GT(test::ToneAmplitude(after, count, 1, 44100, 440), 0.05);
  // 700 Hz is in neither source, so it serves as the control for an absent tone.
  EXPECT_LT(test::ToneAmplitude(after, count, 1, 44100, 700), 0.01);
}

TEST_F(PulseCommandsTest, ATakeWhoseServerDiesEndsWithTheErrorBoxAndAFileThatOpens) {
  MERVO_REQUIRE_PULSE(daemon_);
  const std::string path = dir_.File("PraRecord.wav");
  const std::string errors = dir_.File("take.err");
  const pid_t take = StartSound({"take", path, "30"}, errors);
  const auto size = [&] {
    std::error_code error;
    const auto n = std::filesystem::file_size(path, error);
    return error ? 0 : n;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The loop waits for 46 header bytes plus 44100 bytes, half a second of 16-bit mono, before the
  // server is killed.
  while (size() < 46 + 44100 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  daemon_.Kill();
  // The take was asked for 30 seconds, so ending within 10 seconds of the kill shows that it
  // stopped on its own.
  EXPECT_EQ(Wait(take, 10), 0) << "the take must end by itself: " << test::ReadFile(errors);
  EXPECT_NE(test::ReadFile(errors).find("waveIn device stopped"), std::string::npos)
      << test::ReadFile(errors);
  WavInfo info;
  const std::vector<int16_t> samples = ReadSamples(path, &info);
  // Equal sizes show the header was rewritten with the real length before exit.
  EXPECT_EQ(info.dataSize, info.statedDataSize) << "the take was closed properly";
  // At least 22050 samples, the half second waited for above.
  EXPECT_GE(samples.size(), 44100u / 2);
  EXPECT_GT(test::ToneAmplitude(samples.data(), samples.size(), 1, 44100, 440), 0.3);
}

TEST_F(PulseCommandsTest, PlayingEndsWithAnErrorWhenTheServerDies) {
  MERVO_REQUIRE_PULSE(daemon_);
  const std::string accompaniment = dir_.File("long.wav");
  WriteTone(accompaniment, 1000, 30);
  const std::string errors = dir_.File("play.err");
  const pid_t player = StartSound({"play", accompaniment}, errors);
  // 700 ms lets playback start before the server goes. Exit code 1 is expected here, unlike the
  // take above, which exits with 0.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  daemon_.Kill();
  EXPECT_EQ(Wait(player, 10), 1) << test::ReadFile(errors);
  EXPECT_NE(test::ReadFile(errors).find("the output device stopped working"), std::string::npos)
      << test::ReadFile(errors);
}

}  // namespace
}  // namespace mervo
