/*
 * Checks building, parsing, writing and reading of PCM WAV files. MakeWavHeader lays out the RIFF,
 * fmt and data headers for a format; ParseWavHeader walks the chunks of header bytes against the
 * real file size and fills an error text when it refuses; WavWriter opens, writes raw bytes, can
 * refresh the stored sizes mid-take and finalizes; WavReader opens only regular files and reads
 * data bytes from the offset it found.
 */
#include "core/WavFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

namespace mervo {
namespace {

// Turns a literal into bytes, for header inputs that are not valid WAV.
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(WavHeader, EighteenByteFormatPutsDataAt46) {
  const PcmFormat stereo{2, 44100, 16};
  // An 18-byte fmt chunk gives 12 RIFF bytes, 8 + 18 for fmt and 8 for the data header: 46.
  const std::vector<uint8_t> h = MakeWavHeader(stereo, 1000, 18);
  ASSERT_EQ(h.size(), 46u);
  const uint8_t expected[46] = {'R', 'I', 'F', 'F',  0x0E, 0x04, 0,   0,  // 38 + 1000
                                'W', 'A', 'V', 'E',  'f',  'm',  't', ' ',  18,   0,    0, 0, 1,
                                0,   2,   0,   0x44, 0xAC, 0,    0,   0x10, 0xB1, 2,    0, 4, 0,
                                16,  0,   0,   0,    'd',  'a',  't', 'a',  0xE8, 0x03, 0, 0};
  EXPECT_EQ(std::memcmp(h.data(), expected, 46), 0);
  // With a 16-byte fmt chunk the same sum is 44.
  EXPECT_EQ(MakeWavHeader(stereo, 0, 16).size(), 44u);
}

TEST(WavHeader, ParsesOwnAndForeignLayoutsAndRefusesTheRest) {
  const PcmFormat mono{1, 22050, 16};
  auto ours = MakeWavHeader(mono, 100, 18);
  // The second argument is the file's whole size, header plus 100 data bytes.
  auto info = ParseWavHeader(ours, 46 + 100, nullptr);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->dataOffset, 46u);
  EXPECT_EQ(info->dataSize, 100u);
  EXPECT_EQ(info->format, mono);
  // A take cut off by a crash: the header states more, or 0, but the file holds 60 bytes.
  EXPECT_EQ(ParseWavHeader(ours, 46 + 60, nullptr)->dataSize, 60u);

  // A LIST chunk of odd size (padded) between fmt and data.
  auto foreign = MakeWavHeader(mono, 8, 16);
  const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  // Offset 36 is just past the 16-byte fmt chunk; the 3-byte LIST body is padded to 4, so the
  // chunk takes 12 bytes and data starts at 44 + 12 = 56.
  foreign.insert(foreign.begin() + 36, list.begin(), list.end());
  // The header declares 8 data bytes, so the file size is the header plus 8.
  info = ParseWavHeader(foreign, foreign.size() + 8, nullptr);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->dataOffset, 56u);

  std::string error;
  for (const auto& bad : {Bytes(""), Bytes("RIFF\0\0\0\0WAVX"), Bytes("ID3 not a wave file"),
                          std::vector<uint8_t>(ours.begin(), ours.begin() + 30)}) {
    error.clear();
    EXPECT_FALSE(ParseWavHeader(bad, bad.size(), &error));
    EXPECT_FALSE(error.empty());
  }
}

// Headers whose frame size does not fit the format's own 16-bit field, or is no whole byte,
// are refused by the reader for every program, before any division by it.
TEST(WavHeader, RefusesFrameSizesThatOverflowOrVanish) {
  struct Case {
    uint16_t channels;
    uint16_t bits;
  };
  // 32768 channels of 16 bits make 65536 bytes per frame, one past what 16 bits hold; zero
  // channels or zero bits give no frame at all.
  for (const Case c : {Case{32768, 16}, Case{65535, 16}, Case{21846, 24}, Case{2, 4},
                       Case{1, 0}, Case{0, 16}}) {
    std::vector<uint8_t> head = MakeWavHeader(PcmFormat{1, 44100, 16}, 4, 16);
    // Offsets 22 and 34 of the 44-byte header hold channels and bits per sample, little endian.
    head[22] = static_cast<uint8_t>(c.channels);
    head[23] = static_cast<uint8_t>(c.channels >> 8);
    head[34] = static_cast<uint8_t>(c.bits);
    head[35] = static_cast<uint8_t>(c.bits >> 8);
    // Four data bytes match the size the header declares.
    head.insert(head.end(), 4, 0);
    std::string error;
    EXPECT_FALSE(ParseWavHeader(head, head.size(), &error)) << c.channels << " x " << c.bits;
    EXPECT_NE(error.find("frame"), std::string::npos) << error;
  }
}

TEST(WavFile, FindsTheDataChunkBehindLargeChunksAnywhereInTheFile) {
  test::TempDir dir("wav chunks");
  const PcmFormat mono{1, 8000, 16};
  std::vector<uint8_t> bytes = MakeWavHeader(mono, 6, 16);
  // A 100 000-byte LIST chunk between "fmt " and "data", as tagging programs write.
  std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 0xA0, 0x86, 0x01, 0};
  // The body is filled to the 100000 bytes its size field states, after the chunk's 8 header
  // bytes.
  list.resize(8 + 100000, 'x');
  bytes.insert(bytes.begin() + 36, list.begin(), list.end());
  for (uint8_t b : {1, 2, 3, 4, 5, 6}) bytes.push_back(b);
  const std::string path = dir.File("tagged.wav");
  test::WriteFile(path, std::string(bytes.begin(), bytes.end()));

  WavReader reader;
  ASSERT_TRUE(reader.Open(path)) << reader.Error();
  // The data sits after the 44 header bytes plus the whole LIST chunk of 100008 bytes.
  EXPECT_EQ(reader.Info().dataOffset, 44u + list.size());
  uint8_t data[8] = {};
  // Only the 6 data bytes come back though the buffer holds 8.
  EXPECT_EQ(reader.Read(data, sizeof data), 6u);
  EXPECT_EQ(data[5], 6);
}

// A FIFO without a writer would block the opening for ever; only regular files are read.
TEST(WavFile, RefusesWhatIsNotARegularFileWithoutBlocking) {
  test::TempDir dir("wav fifo");
  const std::string fifo = dir.File("pipe.wav");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  WavReader reader;
  EXPECT_FALSE(reader.Open(fifo));
  EXPECT_NE(reader.Error().find("not a regular file"), std::string::npos) << reader.Error();
  // A directory is refused the same way.
  EXPECT_FALSE(reader.Open(dir.Path()));
  EXPECT_NE(reader.Error().find("not a regular file"), std::string::npos) << reader.Error();
}

TEST(WavFile, WriterAndReaderRoundTrip) {
  test::TempDir dir("wav");
  const std::string path = dir.File("take.wav");
  const PcmFormat stereo{2, 44100, 16};
  std::vector<int16_t> samples(1000);
  // Varied sample values, so any misplaced byte changes the comparison below.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i * 37 - 9000);

  WavWriter writer;
  ASSERT_TRUE(writer.Open(path, stereo, 18));
  // Write counts bytes: 800 bytes are the first 400 samples.
  ASSERT_TRUE(writer.Write(samples.data(), 800));
  ASSERT_TRUE(writer.UpdateSizes());
  // After UpdateSizes the file already reads as a complete take.
  WavReader early;
  // A second reader opens the file while the writer still holds it.
  ASSERT_TRUE(early.Open(path)) << early.Error();
  EXPECT_EQ(early.Info().dataSize, 800u);
  // The other 1200 bytes finish the 1000 samples, 2000 bytes in all.
  ASSERT_TRUE(writer.Write(reinterpret_cast<const char*>(samples.data()) + 800, 1200));
  ASSERT_TRUE(writer.Finalize());

  WavReader reader;
  ASSERT_TRUE(reader.Open(path)) << reader.Error();
  EXPECT_EQ(reader.Info().format, stereo);
  EXPECT_EQ(reader.Info().dataOffset, 46u);
  std::vector<int16_t> back(1000);
  // Asking for 4000 bytes returns the 2000 the file holds.
  EXPECT_EQ(reader.Read(back.data(), 4000), 2000u);
  EXPECT_EQ(back, samples);
  // At the end of the data a read returns 0.
  EXPECT_EQ(reader.Read(back.data(), 10), 0u);

  EXPECT_FALSE(reader.Open(dir.File("missing.wav")));
  // The error names the file that failed to open.
  EXPECT_NE(reader.Error().find("missing.wav"), std::string::npos);
  // Without the fmt-size argument the open still fails on a folder that does not exist.
  EXPECT_FALSE(writer.Open(dir.File("no/folder.wav"), stereo));
}

}  // namespace
}  // namespace mervo
