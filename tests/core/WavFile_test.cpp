#include "core/WavFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace mervo {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(WavHeader, EighteenByteFormatPutsDataAt46) {
  const PcmFormat stereo{2, 44100, 16};
  const std::vector<uint8_t> h = MakeWavHeader(stereo, 1000, 18);
  ASSERT_EQ(h.size(), 46u);
  const uint8_t expected[46] = {'R', 'I', 'F', 'F',  0x0E, 0x04, 0,   0,  // 38 + 1000
                                'W', 'A', 'V', 'E',  'f',  'm',  't', ' ',  18,   0,    0, 0, 1,
                                0,   2,   0,   0x44, 0xAC, 0,    0,   0x10, 0xB1, 2,    0, 4, 0,
                                16,  0,   0,   0,    'd',  'a',  't', 'a',  0xE8, 0x03, 0, 0};
  EXPECT_EQ(std::memcmp(h.data(), expected, 46), 0);
  EXPECT_EQ(MakeWavHeader(stereo, 0, 16).size(), 44u);
}

TEST(WavHeader, ParsesOwnAndForeignLayoutsAndRefusesTheRest) {
  const PcmFormat mono{1, 22050, 16};
  auto ours = MakeWavHeader(mono, 100, 18);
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
  foreign.insert(foreign.begin() + 36, list.begin(), list.end());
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

TEST(WavFile, WriterAndReaderRoundTrip) {
  test::TempDir dir("wav");
  const std::string path = dir.File("take.wav");
  const PcmFormat stereo{2, 44100, 16};
  std::vector<int16_t> samples(1000);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i * 37 - 9000);

  WavWriter writer;
  ASSERT_TRUE(writer.Open(path, stereo, 18));
  ASSERT_TRUE(writer.Write(samples.data(), 800));
  ASSERT_TRUE(writer.UpdateSizes());
  // After UpdateSizes the file already reads as a complete take.
  WavReader early;
  ASSERT_TRUE(early.Open(path)) << early.Error();
  EXPECT_EQ(early.Info().dataSize, 800u);
  ASSERT_TRUE(writer.Write(reinterpret_cast<const char*>(samples.data()) + 800, 1200));
  ASSERT_TRUE(writer.Finalize());

  WavReader reader;
  ASSERT_TRUE(reader.Open(path)) << reader.Error();
  EXPECT_EQ(reader.Info().format, stereo);
  EXPECT_EQ(reader.Info().dataOffset, 46u);
  std::vector<int16_t> back(1000);
  EXPECT_EQ(reader.Read(back.data(), 4000), 2000u);
  EXPECT_EQ(back, samples);
  EXPECT_EQ(reader.Read(back.data(), 10), 0u);

  EXPECT_FALSE(reader.Open(dir.File("missing.wav")));
  EXPECT_NE(reader.Error().find("missing.wav"), std::string::npos);
  EXPECT_FALSE(writer.Open(dir.File("no/folder.wav"), stereo));
}

}  // namespace
}  // namespace mervo
