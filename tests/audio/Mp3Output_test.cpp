#include "audio/mp3/Mp3Output.h"

#include "audio/mp3/Mp3EncoderLibrary.h"
#include "core/Settings.h"
#include "Mp3Checks.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace mervo {
namespace {

using test::ScriptedPrompts;
using test::TempDir;

constexpr PcmFormat kMono{1, 44100, 16};

// Feeds the PCM in blocks cycling through `blockBytes` and closes the file.
void Encode(Mp3EncoderLibrary& library, const std::string& path, const PcmFormat& format,
            size_t accumulationBytes, const std::vector<int16_t>& pcm,
            const std::vector<size_t>& blockBytes) {
  ScriptedPrompts prompts;
  Mp3Output output(library, prompts);
  ASSERT_TRUE(output.OpenEncoder(path, format, accumulationBytes));
  const auto* bytes = reinterpret_cast<const uint8_t*>(pcm.data());
  size_t at = 0;
  for (size_t i = 0; at < pcm.size() * 2; ++i) {
    const size_t n = std::min(blockBytes[i % blockBytes.size()], pcm.size() * 2 - at);
    ASSERT_TRUE(output.FeedPcm(bytes + at, n));
    at += n;
  }
  ASSERT_TRUE(output.CloseEncoder());
  EXPECT_TRUE(prompts.Messages().empty());
}

TEST(Mp3Output, BlockSizesAndAccumulationSizeDoNotChangeTheFile) {
  TempDir dir;
  ScriptedPrompts prompts;
  Mp3EncoderLibrary library(std::string{kDefaultMp3EncoderLibrary});
  ASSERT_TRUE(library.LoadEncoder(prompts));
  const auto pcm = test::Tone(2, 60000, {300, 3000});
  const PcmFormat stereo{2, 44100, 16};
  // Capture buffers of 4096 bytes into a buffer set of 8 of them; then odd pieces, and blocks
  // larger than an accumulation buffer too small to hold them, which must be taken in steps.
  Encode(library, dir.File("a.mp3"), stereo, 8 * 4096, pcm, {4096});
  Encode(library, dir.File("b.mp3"), stereo, 8 * 4096, pcm, {1, 7, 4609, 3});
  Encode(library, dir.File("c.mp3"), stereo, 100, pcm, {50000});
  const std::string a = test::ReadFile(dir.File("a.mp3"));
  EXPECT_GT(a.size(), 10000u);
  EXPECT_EQ(test::ReadFile(dir.File("b.mp3")), a);
  EXPECT_EQ(test::ReadFile(dir.File("c.mp3")), a);
}

TEST(Mp3Output, TwoOutputsOfOneLibraryEncodeTheirOwnChannels) {
  TempDir dir;
  ScriptedPrompts prompts;
  Mp3EncoderLibrary library(std::string{kDefaultMp3EncoderLibrary});
  ASSERT_TRUE(library.LoadEncoder(prompts));
  Mp3Output left(library, prompts), right(library, prompts);
  ASSERT_TRUE(left.OpenEncoder(dir.File("record_Left.mp3"), kMono, 8 * 4096));
  ASSERT_TRUE(right.OpenEncoder(dir.File("record_right.mp3"), kMono, 8 * 4096));
  EXPECT_EQ(left.ChunkBytes(), 2304u);
  // Opening again is a no-op on the open file.
  EXPECT_TRUE(left.OpenEncoder(dir.File("elsewhere.mp3"), kMono, 8 * 4096));

  // A stereo capture split per 4096-byte buffer, as the simple engine's split mode does.
  const auto stereo = test::Tone(2, 88200, {500, 2000});
  std::vector<int16_t> l, r;
  for (size_t at = 0; at < stereo.size(); at += 2048) {
    std::vector<int16_t> pieceL, pieceR;
    for (size_t i = at; i < std::min(at + 2048, stereo.size()); i += 2) {
      pieceL.push_back(stereo[i]);
      pieceR.push_back(stereo[i + 1]);
    }
    ASSERT_TRUE(left.FeedPcm(pieceL.data(), pieceL.size() * 2));
    ASSERT_TRUE(right.FeedPcm(pieceR.data(), pieceR.size() * 2));
    l.insert(l.end(), pieceL.begin(), pieceL.end());
    r.insert(r.end(), pieceR.begin(), pieceR.end());
  }
  ASSERT_TRUE(left.CloseEncoder());
  ASSERT_TRUE(right.CloseEncoder());
  EXPECT_TRUE(prompts.Messages().empty());
  EXPECT_FALSE(std::filesystem::exists(dir.File("elsewhere.mp3")));
  EXPECT_EQ(test::Mpg123StreamLine(dir.File("record_Left.mp3")), "MPEG 1.0 L III cbr128 44100 mono");
  EXPECT_GT(test::SnrDb(l, test::Decode(dir.File("record_Left.mp3"), 1), 1, 0), 20.0);
  EXPECT_GT(test::SnrDb(r, test::Decode(dir.File("record_right.mp3"), 1), 1, 0), 20.0);
}

TEST(Mp3Output, NeedsTheLibraryAndStopsWhenItGoes) {
  TempDir dir;
  ScriptedPrompts prompts;
  Mp3EncoderLibrary library(std::string{kDefaultMp3EncoderLibrary});
  Mp3Output output(library, prompts);
  EXPECT_FALSE(output.OpenEncoder(dir.File("x.mp3"), kMono, 4096));
  EXPECT_FALSE(std::filesystem::exists(dir.File("x.mp3")));

  ASSERT_TRUE(library.LoadEncoder(prompts));
  ASSERT_TRUE(output.OpenEncoder(dir.File("x.mp3"), kMono, 4096));
  const auto pcm = test::Tone(1, 10000, {440});
  ASSERT_TRUE(output.FeedPcm(pcm.data(), pcm.size() * 2));
  // Unloaded under an open output: nothing more reaches the encoder, the file is closed.
  library.Unload();
  EXPECT_FALSE(output.FeedPcm(pcm.data(), pcm.size() * 2));
  EXPECT_FALSE(output.CloseEncoder());
  EXPECT_FALSE(output.IsOpen());
  EXPECT_TRUE(prompts.Messages().empty());
}

}  // namespace
}  // namespace mervo
