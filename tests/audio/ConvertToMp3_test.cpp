/*
 * Tests MP3 conversion of WAV takes from end to end. Each test writes a tone take into a temporary
 * folder, builds an Mp3Conversion from the encoder library, take format, buffer size and source
 * path, and calls ConvertToMp3 with ScriptedPrompts collecting every message shown to the user.
 * Output is checked through probing and decoding helpers, raw frame-header parsing and byte
 * comparison. Failure cases check the exact messages and that no destination file is created or
 * replaced. A death-test child with a file-size limit checks that a failed write fails the
 * conversion, and the last test reads the encoder library setting.
 */
#include "audio/mp3/ConvertToMp3.h"

#include "audio/mp3/Mp3EncoderLibrary.h"
#include "core/Settings.h"
#include "Mp3Checks.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace mervo {
namespace {

using test::ScriptedPrompts;
using test::TempDir;

// An MPEG-1 Layer III frame carries 1152 samples per channel, so expected lengths here are rounded
// up to whole multiples of it.
constexpr size_t kFramesPerChunk = 1152;
// The stage's default; the professional engine's buffer set at 44100 Hz, 16 bits, stereo.
constexpr size_t kBufferSetBytes = 8 * 4096;

// Keeps the format written into the WAV together with its samples, so decoded output can be
// compared against the source.
struct Take {
  PcmFormat format;
  std::vector<int16_t> samples;
};

// Writes a 44100 Hz, 16-bit take; the byte count is samples times 2 because each sample is an
// int16_t. For example, 50000 stereo frames give 100000 samples and 200000 bytes.
Take WriteToneTake(const std::string& path, uint16_t channels, size_t frames) {
  Take take{{channels, 44100, 16}, test::Tone(channels, frames, {1000, 440})};
  test::WriteTake(path, take.format, take.samples.data(), take.samples.size() * 2);
  return take;
}

// Uses the default library name unless a test passes another path or a shim, and leaves the
// trailing field null.
Mp3Conversion ConversionOf(const Take& take, const std::string& path,
                           std::string library = std::string(kDefaultMp3EncoderLibrary)) {
  return {std::move(library), take.format, kBufferSetBytes, path, nullptr};
}

TEST(ConvertToMp3, TakesBecomeConstant128kbpsMpeg1Layer3ThatRealToolsDecode) {
  // channelModeBits follows the MPEG header encoding: 1 is joint stereo and 3 is single channel.
  struct Case {
    uint16_t channels;
    size_t frames;
    const char* mpg123Line;
    int channelModeBits;
  };
  // 3.3 s does not end on a chunk boundary, so the silence-padded last chunk is in play.
  for (const Case& c : {Case{2, 145530, "MPEG 1.0 L III cbr128 44100 j-s", 1},
                        Case{1, 145530, "MPEG 1.0 L III cbr128 44100 mono", 3}}) {
    SCOPED_TRACE(c.mpg123Line);
    // The folder name holds non-ASCII characters and a space, so paths must pass through
    // conversion unaltered.
    TempDir dir("mp3 转换");
    const Take take = WriteToneTake(dir.File("PraRecord.wav"), c.channels, c.frames);
    // Whatever was at the destination is replaced.
    test::WriteFile(dir.File("out.mp3"), std::string(100000, 'x'));
    ScriptedPrompts prompts;
    ASSERT_TRUE(ConvertToMp3(ConversionOf(take, dir.File("PraRecord.wav")), dir.File("out.mp3"),
                             prompts));
    // A successful conversion must not show the user anything.
    EXPECT_TRUE(prompts.Messages().empty());

    const auto probe = test::Probe(dir.File("out.mp3"));
    EXPECT_EQ(probe.at("codec_long_name"), "MP3 (MPEG audio layer 3)");
    EXPECT_EQ(probe.at("sample_rate"), "44100");
    EXPECT_EQ(probe.at("channels"), std::to_string(c.channels));
    EXPECT_EQ(probe.at("bit_rate"), "128000");
    // ffprobe counts whole frames from the stream start; the start time is the encoder delay.
    const double seconds = std::stod(probe.at("duration")) - std::stod(probe.at("start_time"));
    // 145530 / 44100 is exactly 3.3 s; the tolerance is one frame, 1152 / 44100 ≈ 0.026 s.
    EXPECT_NEAR(seconds, c.frames / 44100.0, kFramesPerChunk / 44100.0);
    EXPECT_EQ(test::Mpg123StreamLine(dir.File("out.mp3")), c.mpg123Line);

    const auto headers = test::FrameHeaders(dir.File("out.mp3"));
    // 145530 / 1152 is 126 with 378 frames left over, so at least 127 frame headers are needed to
    // hold the partial last chunk.
    ASSERT_GT(headers.size(), c.frames / kFramesPerChunk);
    for (const auto& h : headers) {
      // versionBits 3 is MPEG-1 and layerBits 1 is Layer III; every frame must match, so no frame
      // may switch bit rate, mode or CRC.
      ASSERT_EQ(h.versionBits, 3);
      ASSERT_EQ(h.layerBits, 1);
      ASSERT_FALSE(h.crc);
      ASSERT_EQ(h.bitRateIndex, 9);  // 128 kbit/s
      ASSERT_EQ(h.channelModeBits, c.channelModeBits);
      ASSERT_TRUE(h.original);
    }

    // Gapless decoding gives the take and the silence that completed its last chunk.
    const auto decoded = test::Decode(dir.File("out.mp3"), c.channels);
    // Ceiling division: (145530 + 1151) / 1152 = 127 chunks, so 127 × 1152 = 146304 samples per
    // channel are expected.
    const size_t chunks = (c.frames + kFramesPerChunk - 1) / kFramesPerChunk;
    EXPECT_EQ(decoded.size(), chunks * kFramesPerChunk * c.channels);
    // Each channel is scored on its own, so losing or swapping one channel fails the case even if
    // the other is clean.
    for (uint16_t channel = 0; channel < c.channels; ++channel)
      EXPECT_GT(test::SnrDb(take.samples, decoded, c.channels, channel), 20.0) << channel;
  }
}

// 500 frames is under one 1152-frame chunk, so the output must still contain exactly one padded
// chunk.
TEST(ConvertToMp3, TakeShorterThanOneChunkStillGivesItsSound) {
  TempDir dir;
  const Take take = WriteToneTake(dir.File("take.wav"), 1, 500);
  ScriptedPrompts prompts;
  ASSERT_TRUE(ConvertToMp3(ConversionOf(take, dir.File("take.wav")), dir.File("short.mp3"), prompts));
  const auto decoded = test::Decode(dir.File("short.mp3"), 1);
  ASSERT_EQ(decoded.size(), kFramesPerChunk);
  // The tone is there, then silence.
  EXPECT_GT(*std::max_element(decoded.begin(), decoded.begin() + 500), 8000);
  // The range from 500 to 700 is left unchecked, so the changeover from tone to silence is allowed
  // to blur.
  EXPECT_LT(*std::max_element(decoded.begin() + 700, decoded.end()), 500);
}

// The second run loads a shim library without the info-tag entry. Its output must be
// byte-identical to the first, whose file holds an "Info" tag.
TEST(ConvertToMp3, WithoutTheInfoTagEntryTheVbrHeaderGivesTheSameFile) {
  TempDir dir;
  const Take take = WriteToneTake(dir.File("take.wav"), 2, 50000);
  ScriptedPrompts prompts;
  ASSERT_TRUE(ConvertToMp3(ConversionOf(take, dir.File("take.wav")), dir.File("tag.mp3"), prompts));
  ASSERT_TRUE(ConvertToMp3(ConversionOf(take, dir.File("take.wav"), MERVO_LAME_SHIM_NO_INFO_TAG),
                           dir.File("vbr.mp3"), prompts));
  EXPECT_TRUE(prompts.Messages().empty());
  const std::string tagged = test::ReadFile(dir.File("tag.mp3"));
  EXPECT_NE(tagged.find("Info"), std::string::npos);
  EXPECT_EQ(test::ReadFile(dir.File("vbr.mp3")), tagged);
}

TEST(ConvertToMp3, ProgressCountsTheTakesBytesAndFalseAbandonsWithoutAFile) {
  TempDir dir;
  // 20000 frames × 2 channels × 2 bytes = 80000 bytes.
  const size_t frames = 20000;  // 80000 bytes of stereo: 20 blocks
  const Take take = WriteToneTake(dir.File("take.wav"), 2, frames);
  ScriptedPrompts prompts;
  std::vector<std::pair<uint64_t, uint64_t>> calls;
  Mp3Conversion whole = ConversionOf(take, dir.File("take.wav"));
  whole.progress = [&](uint64_t done, uint64_t total) {
    calls.emplace_back(done, total);
    return true;
  };
  ASSERT_TRUE(ConvertToMp3(whole, dir.File("whole.mp3"), prompts));
  // One progress call per block read, rounded up, so a partial last block also reports.
  ASSERT_EQ(calls.size(), (frames * 4 + kConvertBlockBytes - 1) / kConvertBlockBytes);
  // done is cumulative bytes read and total is the take's byte size, so the first call reports one
  // block and the last reports done equal to total.
  EXPECT_EQ(calls.front(), (std::pair<uint64_t, uint64_t>{kConvertBlockBytes, frames * 4}));
  EXPECT_EQ(calls.back(), (std::pair<uint64_t, uint64_t>{frames * 4, frames * 4}));

  Mp3Conversion abandoned = ConversionOf(take, dir.File("take.wav"));
  int blocks = 0;
  // Returns true on calls 1 and 2 and false on call 3; blocks ending at 3 shows no block is read
  // after the refusal.
  abandoned.progress = [&](uint64_t, uint64_t) { return ++blocks < 3; };
  EXPECT_FALSE(ConvertToMp3(abandoned, dir.File("abandoned.mp3"), prompts));
  EXPECT_EQ(blocks, 3);
  // Abandoning must leave no partial file behind.
  EXPECT_FALSE(std::filesystem::exists(dir.File("abandoned.mp3")));
  EXPECT_TRUE(prompts.Messages().empty());
}

TEST(ConvertToMp3, FailuresAreToldAndLeaveTheDestinationAlone) {
  TempDir dir;
  const Take take = WriteToneTake(dir.File("take.wav"), 1, 10000);
  const std::string out = dir.File("out.mp3");
  struct Case {
    const char* name;
    Mp3Conversion conversion;
    std::string destination;
    std::vector<std::string> messages;
    bool destinationExists;
  };
  // Only format fields change, so the take on disk is the same and the refusal comes from the
  // format checks.
  Mp3Conversion eightBit = ConversionOf(take, dir.File("take.wav"));
  eightBit.format.bitsPerSample = 8;
  Mp3Conversion oddRate = ConversionOf(take, dir.File("take.wav"));
  oddRate.format.sampleRate = 44000;
  // Each case expects exactly these messages; an unreadable take expects none, so that failure is
  // silent.
  const Case cases[] = {
      {"missing library", ConversionOf(take, dir.File("take.wav"), dir.File("no-lame.so")), out,
       {"Error loading lame_enc.DLL"}, false},
      {"library without flush", ConversionOf(take, dir.File("take.wav"), MERVO_LAME_SHIM_NO_FLUSH),
       out, {"Unable to get LAME interfaces"}, false},
      {"eight bits", eightBit, out, {"Cannot record 8 bits mp3"}, false},
      {"rate MP3 does not have", oddRate, out, {"Cannot encode mp3 at 44000 Hz"}, false},
      {"missing take", ConversionOf(take, dir.File("none.wav")), out, {}, false},
      {"destination folder missing", ConversionOf(take, dir.File("take.wav")),
       dir.File("gone/out.mp3"), {"Error creating file " + dir.File("gone/out.mp3")}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPrompts prompts;
    EXPECT_FALSE(ConvertToMp3(c.conversion, c.destination, prompts));
    EXPECT_EQ(prompts.Messages(), c.messages);
    // out.mp3 does not exist yet here, so every case checks that a failure creates no file.
    EXPECT_EQ(std::filesystem::exists(c.destination), c.destinationExists);
  }

  // A file the user already has there survives a take that cannot be read.
  test::WriteFile(out, "keep");
  ScriptedPrompts prompts;
  EXPECT_FALSE(ConvertToMp3(ConversionOf(take, dir.File("none.wav")), out, prompts));
  EXPECT_EQ(test::ReadFile(out), "keep");
}

// Runs in a child process: the file-size limit stands in for a full disk, so writes beyond
// `bytes` fail. Exits with 0 when the conversion failed with the write error alone.
[[noreturn]] void ConvertWithFileSizeLimit(const Mp3Conversion& conversion,
                                           const std::string& destination, rlim_t bytes) {
  // With SIGXFSZ ignored, a write past the limit returns an error instead of killing the child, so
  // the conversion sees the failure.
  std::signal(SIGXFSZ, SIG_IGN);
  // Soft and hard limits are both set to `bytes`.
  const rlimit limit{bytes, bytes};
  setrlimit(RLIMIT_FSIZE, &limit);
  ScriptedPrompts prompts;
  const bool ok = ConvertToMp3(conversion, destination, prompts);
  const bool toldOnce = prompts.Messages() == std::vector<std::string>{"Output file write error"};
  // Exit 0 needs both a false result and exactly one message, so a second message or a reported
  // success fails the test.
  std::exit(!ok && toldOnce ? 0 : 1);
}

// 441000 stereo frames are 10 s; at 128 kbit/s that is about 160000 bytes of MP3, far past the
// 20000-byte limit. EXPECT_EXIT runs this in a child, so the limit never reaches the test process.
TEST(ConvertToMp3, AFullDiskIsAFailureNotACompleteFile) {
  TempDir dir;
  const Take take = WriteToneTake(dir.File("take.wav"), 2, 441000);
  EXPECT_EXIT(ConvertWithFileSizeLimit(ConversionOf(take, dir.File("take.wav")),
                                       dir.File("out.mp3"), 20000),
              testing::ExitedWithCode(0), "");
}

TEST(Mp3EncoderLibrarySetting, ComesFromTheMervoSectionWithADefault) {
  TempDir dir;
  const std::string config = dir.File("config.ini");
  // The config file does not exist yet, so the default name is returned.
  EXPECT_EQ(ReadMp3EncoderLibraryName(config), "libmp3lame.so.0");
  // CRLF line endings and spaces around "=" must still yield the bare path.
  test::WriteFile(config, "[Mervo]\r\nmp3encoderlibrary = /opt/lame/libmp3lame.so\r\n");
  EXPECT_EQ(ReadMp3EncoderLibraryName(config), "/opt/lame/libmp3lame.so");
}

}  // namespace
}  // namespace mervo
