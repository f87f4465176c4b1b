/*
 * Checks the effects tool in three ways: ParseFxArguments turns arguments into optional stage
 * settings or an error message, ApplyEffectsToFile runs those settings over a WAV file, and the
 * built tool is run through the shell to check its exit status and error text. Each file test
 * writes its inputs into a fresh TempDir. The expected output comes from applying the same parsed
 * options to an in-memory CPraEffects. Failure cases check that an existing output is left
 * unchanged and, by listing the directory, that no temporary file stays behind.
 */
#include "core/WavFile.h"
#include "effects/CPraEffects.h"
#include "support/TempDir.h"
#include "tools/fx/FxFile.h"
#include "tools/fx/FxOptions.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace mervo {
namespace {

// Builds a sine with amplitude 9000 and a step of 0.07 radians, about 90 samples per cycle, so it
// stays well inside int16 range and differs from any processed version of it.
std::vector<int16_t> Tone(size_t values) {
  std::vector<int16_t> out(values);
  for (size_t i = 0; i < values; ++i) out[i] = static_cast<int16_t>(9000 * std::sin(i * 0.07));
  return out;
}

void WriteWav(const std::string& path, const PcmFormat& format, const std::vector<int16_t>& v) {
  WavWriter w;
  ASSERT_TRUE(w.Open(path, format, 18));
  // Write takes a byte count, and each int16 value is two bytes.
  ASSERT_TRUE(w.Write(v.data(), v.size() * 2));
  ASSERT_TRUE(w.Finalize());
}

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  // directory_iterator gives no fixed order, so the names are sorted before they are compared with
  // literal lists.
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The phaser list is read in order: the third value is feedback, the fifth is depth and the sixth
// is base frequency.
TEST(FxArguments, ParsesEveryStageAsThePanelsPassIt) {
  std::string error;
  const auto o = ParseFxArguments({"in.wav", "--amplify", "-6", "--echo", "250,0.4", "--phaser",
                                   "0.5,-1,0.9,1.5,3.5,-10", "--eq", "1,2,3,4,5,6,7,-12",
                                   "out.wav"},
                                  &error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->input, "in.wav");
  EXPECT_EQ(o->output, "out.wav");
  EXPECT_EQ(*o->amplifyDb, -6);
  EXPECT_EQ(o->echo->delayMs, 250);
  EXPECT_EQ(o->echo->decay, 0.4f);
  EXPECT_EQ(o->phaseShift->feedback, 0.9f);
  EXPECT_EQ(o->phaseShift->baseHz, -10.0f);
  EXPECT_EQ((*o->bandGainsDb)[7], -12);

  CPraEffects fx;
  o->ApplyTo(fx);
  EXPECT_EQ(fx.Decay(), static_cast<double>(0.4f));  // widened from single precision
  EXPECT_EQ(fx.Depth(), 3.5);
  // The options hold the eq gains from index 0, but CPraEffects numbers its bands from 1, so the
  // eighth value, -12, is band 8.
  EXPECT_EQ(fx.BandGain(8), -12);

  const auto plain = ParseFxArguments({"a.wav", "b.wav"}, &error);
  ASSERT_TRUE(plain);
  // With no stage options, every optional stays empty, so ApplyTo would leave each stage of the
  // chain as it was.
  EXPECT_FALSE(plain->amplifyDb || plain->echo || plain->phaseShift || plain->bandGainsDb);
}

TEST(FxArguments, RefusesBadValuesWithAMessageNamingThem) {
  struct Case {
    std::vector<std::string> args;
    const char* mentions;
  };
  // Each message must name the fault. A trailing comma gives eight fields with an empty eighth,
  // which is blamed on band 8, while seven or nine values are both reported as a wrong count.
  const Case cases[] = {
      {{"a.wav"}, "input and an output"},
      {{"a.wav", "b.wav", "c.wav"}, "c.wav"},
      {{"a.wav", "b.wav", "--amplify"}, "needs a value"},
      {{"a.wav", "b.wav", "--amplify", "13"}, "gain out of range"},
      {{"a.wav", "b.wav", "--amplify", "3.5"}, "not a whole number"},
      {{"a.wav", "b.wav", "--echo", "0,0.4"}, "delay out of range"},
      {{"a.wav", "b.wav", "--echo", "100"}, "MS,DECAY"},
      {{"a.wav", "b.wav", "--echo", "100,0.95"}, "decay out of range"},
      {{"a.wav", "b.wav", "--echo", "100,abc"}, "not a decimal number"},
      {{"a.wav", "b.wav", "--phaser", "1,1,1,1,4,100"}, "feedback out of range"},
      {{"a.wav", "b.wav", "--phaser", "1,1,0.5,1,4,nan"}, "base frequency"},
      {{"a.wav", "b.wav", "--eq", "0,0,0,0,0,0,0"}, "8 values"},
      {{"a.wav", "b.wav", "--eq", "0,0,0,0,0,0,0,"}, "band 8 gain"},
      {{"a.wav", "b.wav", "--eq", "0,0,0,0,0,0,0,0,0"}, "8 values"},
      {{"a.wav", "b.wav", "--reverb", "1"}, "unknown option --reverb"},
  };
  for (const Case& c : cases) {
    std::string error;
    // Streaming the expected text labels which case failed, because the argument lists themselves
    // are not printed.
    EXPECT_FALSE(ParseFxArguments(c.args, &error)) << c.mentions;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
}

TEST(FxFile, WritesTheChainsOutputInTheSameFormat) {
  test::TempDir dir("fx");
  const PcmFormat stereo{2, 22050, 16};
  const std::vector<int16_t> input = Tone(20000);
  // Stereo at 22050 Hz: the 20000 values form 10000 interleaved frames.
  WriteWav(dir.File("in.wav"), stereo, input);

  std::string error;
  auto options = ParseFxArguments({dir.File("in.wav"), dir.File("out.wav"), "--amplify", "6",
                                   "--echo", "20,0.5", "--phaser", "1,1,0.5,1,4,100", "--eq",
                                   "3,0,-3,6,0,0,-6,2"},
                                  &error);
  ASSERT_TRUE(options) << error;
  ASSERT_TRUE(ApplyEffectsToFile(*options, &error)) << error;

  // Builds the expected output in memory: Configure comes before ApplyTo, as it does in the tool,
  // and then the whole interleaved buffer is processed in one call.
  CPraEffects fx;
  fx.Configure(22050);
  options->ApplyTo(fx);
  std::vector<int16_t> expected = input;
  fx.Process(expected.data(), expected.size());

  WavReader reader;
  ASSERT_TRUE(reader.Open(dir.File("out.wav"))) << reader.Error();
  EXPECT_EQ(reader.Info().format, stereo);
  // The buffer has one spare value, so the Read count proves the output holds exactly 40000 data
  // bytes and nothing more. The spare slot is then dropped before the comparison.
  std::vector<int16_t> got(input.size() + 1);
  ASSERT_EQ(reader.Read(got.data(), got.size() * 2), input.size() * 2);
  got.pop_back();
  EXPECT_EQ(got, expected);
  // Guards against a chain that did nothing, which would make the equality check meaningless.
  EXPECT_NE(got, input);
  // Only the input and the output remain, so the tool's temporary file was renamed or removed.
  EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"in.wav", "out.wav"}));
}

TEST(FxFile, BadInputLeavesTheOutputAsItWas) {
  test::TempDir dir("fx bad");
  const std::string out = dir.File("out.wav");
  test::WriteFile(out, "earlier take");
  test::WriteFile(dir.File("text.wav"), "this is not a wave file at all, just text");
  WriteWav(dir.File("eight.wav"), PcmFormat{1, 44100, 8}, Tone(100));
  WriteWav(dir.File("slow.wav"), PcmFormat{1, 800, 16}, Tone(100));
  WriteWav(dir.File("cut.wav"), PcmFormat{1, 44100, 16}, Tone(1000));
  // Cuts the file to a size that keeps its header but only part of the 2000 data bytes that
  // Tone(1000) declares.
  std::filesystem::resize_file(dir.File("cut.wav"), 46 + 600);
  // 101 values are 202 bytes. A stereo 16-bit frame is 4 bytes, so the data ends 2 bytes into the
  // 51st frame.
  WriteWav(dir.File("half.wav"), PcmFormat{2, 44100, 16}, Tone(101));  // half a frame

  const std::pair<const char*, const char*> cases[] = {
      {"missing.wav", "No such file"}, {"text.wav", "not a WAV file"},
      {"eight.wav", "not 16-bit PCM"}, {"slow.wav", "sample rate 800 Hz"},
      {"cut.wav", "truncated"},        {"half.wav", "not a whole number"},
  };
  for (const auto& [name, mentions] : cases) {
    std::string error;
    // Each input parses fine, so the failure checked below comes from reading the file, not from
    // the arguments.
    const auto options = ParseFxArguments({dir.File(name), out, "--amplify", "3"}, &error);
    ASSERT_TRUE(options);
    EXPECT_FALSE(ApplyEffectsToFile(*options, &error)) << name;
    EXPECT_NE(error.find(mentions), std::string::npos) << name << ": " << error;
    // The existing output must still hold its old text after every kind of failure.
    EXPECT_EQ(test::ReadFile(out), "earlier take") << name;
  }
  // No temporary file is left behind.
  EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"cut.wav", "eight.wav", "half.wav",
                                                           "out.wav", "slow.wav", "text.wav"}));

  std::string error;
  const auto intoMissingFolder =
      ParseFxArguments({dir.File("cut.wav"), dir.File("no/such/out.wav")}, &error);
  EXPECT_FALSE(ApplyEffectsToFile(*intoMissingFolder, &error));
  EXPECT_NE(error.find("temporary"), std::string::npos) << error;
}

// A header states a format whose frame size overflows, or data that is not whole frames: a
// clear message, exit 1, and no temporary file left beside the output.
TEST(FxTool, HostileHeadersAreRefusedWithoutACrashOrALeftover) {
  test::TempDir dir("fx hostile");
  // Writes a valid 2-channel header, then patches bytes 22 and 23, the little-endian channel count
  // in the WAV fmt chunk, and appends dataBytes bytes of value 1.
  auto patched = [&](const char* name, uint16_t channels, size_t dataBytes) {
    std::vector<uint8_t> bytes = MakeWavHeader(PcmFormat{2, 44100, 16},
                                               static_cast<uint32_t>(dataBytes), 16);
    bytes[22] = static_cast<uint8_t>(channels);
    bytes[23] = static_cast<uint8_t>(channels >> 8);
    bytes.resize(bytes.size() + dataBytes, 1);
    test::WriteFile(dir.File(name), std::string(bytes.begin(), bytes.end()));
  };
  // With 32768 or 65535 channels of 2 bytes each, one frame is 65536 or 131070 bytes, which no
  // 16-bit field can hold. With 2 channels, 3 data bytes do not fill the 4-byte frame.
  patched("wide.wav", 32768, 4);
  patched("widest.wav", 65535, 4);
  patched("odd.wav", 2, 3);
  const std::pair<const char*, const char*> cases[] = {
      {"wide.wav", "frame"}, {"widest.wav", "frame"}, {"odd.wav", "not a whole number"}};
  for (const auto& [name, mentions] : cases) {
    // Every path is single-quoted because the TempDir name contains a space. Stderr goes to
    // err.txt so its text can be searched.
    const std::string command = std::string("'") + MERVO_FX_PATH + "' '" + dir.File(name) +
                                "' '" + dir.File("out.wav") + "' 2>'" + dir.File("err.txt") + "'";
    const int status = std::system(command.c_str());
    // WIFEXITED is false when a signal ended the tool, as it would on a crash.
    ASSERT_TRUE(WIFEXITED(status)) << name << " killed the tool";
    EXPECT_EQ(WEXITSTATUS(status), 1) << name;
    const std::string err = test::ReadFile(dir.File("err.txt"));
    EXPECT_NE(err.find(mentions), std::string::npos) << name << ": " << err;
    // Neither wide header may get as far as a message that quotes the 4 data bytes: they must be
    // refused on the frame alone.
    EXPECT_EQ(err.find("the file holds 4)"), std::string::npos) << err;
  }
  // No out.wav and no temporary file: each refusal happened before anything was left in place.
  EXPECT_EQ(Entries(dir.Path()),
            (std::vector<std::string>{"err.txt", "odd.wav", "wide.wav", "widest.wav"}));
}

// The output is written where it points and keeps what the user set up there: a new file follows
// the umask, a replaced one keeps its mode, a link stays a link to the new data, and what is not
// a regular file is refused rather than replaced.
TEST(FxFile, OutputFollowsTheUmaskKeepsModesAndLinksAndRefusesOtherFiles) {
  test::TempDir dir("fx modes");
  WriteWav(dir.File("in.wav"), PcmFormat{1, 44100, 16}, Tone(441));
  auto apply = [&](const std::string& out, std::string* error) {
    const auto options = ParseFxArguments({dir.File("in.wav"), out, "--amplify", "3"}, error);
    return options && ApplyEffectsToFile(*options, error);
  };
  // Keeps the permission, setuid, setgid and sticky bits. It returns 0 when stat fails, so a
  // missing file never matches an expected mode.
  auto modeOf = [](const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0u;
  };
  std::string error;

  // With umask 027, a file created with mode 0666 ends up 0640. The old mask is restored before
  // the ASSERT, because a failing ASSERT returns early and would leave the process mask changed.
  const mode_t old = ::umask(027);
  const bool madeNew = apply(dir.File("new.wav"), &error);
  ::umask(old);
  ASSERT_TRUE(madeNew) << error;
  EXPECT_EQ(modeOf(dir.File("new.wav")), 0640u);

  test::WriteFile(dir.File("shared.wav"), "old");
  ASSERT_EQ(::chmod(dir.File("shared.wav").c_str(), 0644), 0);
  ASSERT_TRUE(apply(dir.File("shared.wav"), &error)) << error;
  EXPECT_EQ(modeOf(dir.File("shared.wav")), 0644u);
  // 441 samples are 882 data bytes, so a size above 800 shows the new WAV replaced the three-byte
  // text while the mode stayed 0644.
  EXPECT_GT(std::filesystem::file_size(dir.File("shared.wav")), 800u);

  test::WriteFile(dir.File("target.wav"), "old");
  // The relative target resolves inside the same folder, so writing through link.wav must update
  // target.wav and keep the link itself.
  std::filesystem::create_symlink("target.wav", dir.File("link.wav"));
  ASSERT_TRUE(apply(dir.File("link.wav"), &error)) << error;
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.wav")));
  // Same input and same options as new.wav, so the target must now hold identical bytes.
  EXPECT_EQ(test::ReadFile(dir.File("target.wav")), test::ReadFile(dir.File("new.wav")));

  ASSERT_EQ(::mkfifo(dir.File("pipe.wav").c_str(), 0600), 0);
  EXPECT_FALSE(apply(dir.File("pipe.wav"), &error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  // The FIFO is still a FIFO, so the refusal left it in place rather than replacing it.
  EXPECT_TRUE(std::filesystem::is_fifo(dir.File("pipe.wav")));
  EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"in.wav", "link.wav", "new.wav",
                                                           "pipe.wav", "shared.wav",
                                                           "target.wav"}));
}

// Exit codes separate the failure kinds: 2 for bad arguments, 1 for a file that cannot be
// processed, and 0 for success.
TEST(FxTool, ExitsNonZeroWithAMessageAndWritesNothingOnBadInput) {
  test::TempDir dir("fx tool");
  WriteWav(dir.File("in.wav"), PcmFormat{1, 44100, 16}, Tone(4410));
  auto quoted = [&](const char* name) { return "'" + dir.File(name) + "'"; };
  auto run = [&](const std::string& args) {
    const std::string command =
        std::string("'") + MERVO_FX_PATH + "' " + args + " 2>" + quoted("err.txt");
    const int status = std::system(command.c_str());
    // A run ended by a signal returns -1, which matches none of the expected codes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  const std::string inOut = quoted("in.wav") + " " + quoted("out.wav");
  EXPECT_EQ(run(inOut + " --eq 0,0,0,0,0,0,0"), 2);
  EXPECT_NE(test::ReadFile(dir.File("err.txt")).find("--eq takes"), std::string::npos);
  // The shell truncates err.txt for the 2> redirection before the tool starts, so the input the
  // tool reads is an empty file.
  EXPECT_EQ(run(quoted("err.txt") + " " + quoted("out.wav")), 1);
  EXPECT_NE(test::ReadFile(dir.File("err.txt")).find("not a WAV file"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.wav")));
  // A decay of 0.9 is accepted, unlike 0.95 in the parser cases, and only this successful run
  // creates out.wav.
  EXPECT_EQ(run(inOut + " --echo 100,0.9"), 0);
  EXPECT_TRUE(std::filesystem::exists(dir.File("out.wav")));
}

}  // namespace
}  // namespace mervo
